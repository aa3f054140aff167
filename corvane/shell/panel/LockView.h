#pragma once

#include <QFuture>
#include <QWidget>

#include <functional>

#include "corvane/core/UnlockAnswer.h"

class QLabel;
class QLineEdit;

namespace corvane {

class ProminentButton;
class Spinner;

/// The page the panel shows instead of every other while it is locked: a lock symbol, a title, a
/// hint, the password field and the "Unlock" button. Return in the field, or the button, hands
/// the password to `unlock`; its answer decides what the page says. The page itself never
/// unlocks anything: the owner of the lock clears it on an accepted answer, and the panel then
/// shows its other pages again. A refused or uncheckable password leaves the page in place with
/// a line in red saying why.
///
/// While the system checks a password (which may take seconds after a wrong one) the field and
/// the button wait, the button says "Checking password…" and a spinner turns beside it; the
/// check runs off the main thread, so the panel stays responsive. The field is the page's focus
/// proxy: whoever gives the page the keyboard gives it to the field. Each time the page is shown
/// anew the complaint of an earlier attempt is gone, and a password typed but not sent is never
/// kept while the page is hidden.
///
/// Object names: "passwordField", "unlockButton", "lockSpinner", "lockMessage".
class LockView final : public QWidget {
    Q_OBJECT

public:
    using Unlock = std::function<QFuture<UnlockAnswer>(const QString& password)>;

    explicit LockView(Unlock unlock, QWidget* parent = nullptr);

Q_SIGNALS:
    void answered(const UnlockAnswer& answer);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    /// Starts one unlock attempt with the typed password (nothing while a check runs, and only
    /// the field is focused when it is empty).
    void attempt();
    void setChecking(bool on);
    void setMessage(const QString& text);
    void applyColours();

    Unlock unlock_;
    QWidget* symbol_;
    QLabel* title_;
    QLabel* hint_;
    QLineEdit* password_;
    ProminentButton* button_;
    Spinner* spinner_;
    QLabel* message_;
    bool checking_ = false;
};

}  // namespace corvane
