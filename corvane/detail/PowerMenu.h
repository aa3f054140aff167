#pragma once

#include <QString>
#include <QToolButton>

#include "fernhold/client/PowerAction.h"

class QMenu;

namespace corvane {

class ServerPageState;

/// The header's power square: the power symbol on a 28 × 28 card, beside the back button's
/// twin. Its menu offers the power actions the server's status allows: the gentle ones, then,
/// after a divider, the destructive ones in red. Picking one asks for confirmation in the power
/// box (clears the last outcome); nothing is sent yet. Disabled while the status allows none.
class PowerMenu final : public QToolButton {
    Q_OBJECT

public:
    explicit PowerMenu(ServerPageState& state, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    /// The symbol of the action in the menu.
    static QString symbol(fernhold::PowerAction action);
    void refresh();
    /// Builds the menu's entries for the server's status now (also done as the menu opens).
    void fill();

    ServerPageState& state_;
    QMenu* menu_;
};

}  // namespace corvane
