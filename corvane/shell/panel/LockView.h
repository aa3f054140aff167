#pragma once

#include <QFuture>
#include <QWidget>

#include <functional>

#include "corvane/core/PanelLock.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace corvane {

/// The page the panel shows instead of every other while it is locked: a lock symbol, a title, a
/// hint, the password field and the "Unlock" button. Return in the field, or the button, hands
/// the password to `unlock`; its answer decides what the page says. The page itself never
/// unlocks anything: the owner of the lock clears it on an accepted answer, and the panel then
/// shows its other pages again. A refused or uncheckable password leaves the page in place with
/// a line saying why. Object names: "passwordField", "unlockButton".
class LockView final : public QWidget {
    Q_OBJECT

public:
    using Unlock = std::function<QFuture<OwnerAuthAnswer>(const QString& password)>;

    explicit LockView(Unlock unlock, QWidget* parent = nullptr);

    /// The line under the button: empty, or why the last attempt did not unlock.
    QString message() const;
    /// True while a check runs; the field and the button wait meanwhile.
    bool checking() const { return checking_; }

    /// Starts one unlock attempt with the typed password (nothing while a check runs, and only
    /// the field is focused when it is empty).
    void attempt();

Q_SIGNALS:
    void answered(const OwnerAuthAnswer& answer);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void setChecking(bool on);
    void applyColours();

    Unlock unlock_;
    QWidget* symbol_;
    QLabel* title_;
    QLabel* hint_;
    QLineEdit* password_;
    QPushButton* button_;
    QLabel* message_;
    bool checking_ = false;
};

}  // namespace corvane
