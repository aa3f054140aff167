#pragma once

#include <QPushButton>
#include <QString>
#include <QWidget>

#include <exception>

#include "fernhold/client/PowerAction.h"
#include "fernhold/models/ServerStatus.h"

class QLabel;

namespace corvane {

class ServerPageState;

/// The power box under the quick actions. While an action waits for confirmation it asks
/// "<Action> <server>?" with the action's explanation, Cancel and the action's button (red for a
/// destructive action; disabled with a spinner while the request runs). While the server's status
/// allows no action it shows the status with an hourglass ("Starting…"), and under it the outcome
/// of the last request, heard as it is given but not again when the page shows again. Cancel
/// closes only the question: a request already sent still reports.
/// Its parts by object name: "powerQuestion", "powerDetail", "powerCancel", "powerConfirm",
/// "powerSpinner", "powerTransition", "powerMessage".
class PowerBox final : public QWidget {
    Q_OBJECT

public:
    explicit PowerBox(ServerPageState& state, QWidget* parent = nullptr);

    /// Escape: closes the question when one is up, and says whether it did.
    bool cancelByKey();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    /// Sends the action and leaves its outcome in the page's state.
    void run(fernhold::PowerAction action);
    void refresh();
    /// Has the outcome not yet heard said, once the box shows.
    void tellMessage();

    ServerPageState& state_;
    QWidget* asking_;
    QLabel* question_;
    QLabel* detail_;
    QPushButton* cancel_;
    QWidget* spinner_;
    QPushButton* confirm_;
    QWidget* transitionRow_;
    QLabel* transition_;
    QLabel* message_;
    /// The outcome given while the box did not show, to be heard as it shows.
    QString unheard_;
};

}  // namespace corvane
