#pragma once

#include <QFuture>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "corvane/settings/OnboardingParts.h"

class QKeyEvent;
class QLineEdit;
class QWidget;

namespace corvane {

/// The steps both token sheets go through, with the message line and the button row that show
/// them. A press of the main button starts an attempt (spinner on, message cleared); the attempt
/// either fails (its message shows and the sheet stays) or succeeds (the sheet is done). Cancel
/// drops the attempt under way: a result that comes back afterwards is ignored, and the work it
/// still waits for is cancelled.
class TokenSheetFlow {
public:
    struct Attempt {
        bool dropped = false;
        /// Work the attempt waits for that Cancel may still stop (the keyring's add).
        QFuture<void> pending;
    };

    /// `filled` says whether the sheet's fields hold what a test needs; `token` is the field the
    /// token is typed in, where the keyboard goes back to after a refusal. The message label and
    /// the button row are made as children of `sheet`; the sheet places them. A sheet that is a
    /// window of its own keeps the height its content needs as that content changes (a message,
    /// a note under a link).
    TokenSheetFlow(QWidget* sheet, QLineEdit* token, bool canCancel, std::function<bool()> filled);

    ThemedLabel* messageLabel() const { return message_; }
    const OnboardingButtons& buttons() const { return buttons_; }

    /// A test (and the save after it) is under way.
    bool checking() const { return attempt_ != nullptr; }
    /// Not checking, and the fields are filled.
    bool canSubmit() const;

    /// Brings the buttons in step with the fields and the checking state.
    void showButtons();
    /// Starts an attempt, or returns null when the sheet cannot submit now. The keyboard on the
    /// main button, which is disabled while the test runs, moves to the token field: a second
    /// Return never reaches Cancel.
    std::shared_ptr<Attempt> begin();
    /// The attempt under way ended: with `failure` shown under the fields and the keyboard in the
    /// token field (its text selected, for the next one to replace), or, without one, with the
    /// sheet done.
    void end(const std::optional<QString>& failure);
    /// Drops the attempt under way and finishes the sheet; false when the sheet cannot be
    /// cancelled or is finished already.
    bool cancel();

    /// Return and Enter submit, Escape cancels (when the sheet can be cancelled); false for any
    /// other key, which the sheet passes on.
    bool handleKey(QKeyEvent* event, const std::function<void()>& submit,
                   const std::function<void()>& cancelSheet) const;

    /// Shows a sheet that is a window of its own, a dialog to assistive technology: as tall as its
    /// content needs at its width, centred on its parent's window (where no window manager places
    /// it), raised and active, with the keyboard in `first`.
    static void present(QWidget* sheet, QWidget* first);

private:
    /// The sheet was cancelled or its token saved; it takes no further press.
    bool finished() const { return finished_; }
    /// Gives a sheet that is a window of its own the height its content needs at its width;
    /// leaves a sheet inside another view alone, which its container sizes.
    static void fitHeight(QWidget* sheet);
    void setMessage(const std::optional<QString>& text);

    /// Puts the keyboard in the token field, when it is not in one of the sheet's fields already.
    void keyboardToToken();

    QWidget* sheet_;
    QLineEdit* token_;
    bool canCancel_;
    std::function<bool()> filled_;
    ThemedLabel* message_;
    OnboardingButtons buttons_;
    bool finished_ = false;
    std::shared_ptr<Attempt> attempt_;
};

}  // namespace corvane
