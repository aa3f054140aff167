#include "corvane/settings/TokenSheetFlow.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QRect>

#include <utility>

#include "corvane/kit/access/DeclaredAccessibility.h"

namespace corvane {

namespace {

/// Refits a sheet that is a window of its own whenever its layout settled anew: a line that
/// shows (a message, the note under a refused link) makes the window taller instead of squeezing
/// the lines above it.
class SheetHeightKeeper final : public QObject {
public:
    SheetHeightKeeper(QWidget* sheet, std::function<void()> fit)
        : QObject(sheet), fit_(std::move(fit)) {
        sheet->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The sheet's layout has taken the request by now: the height it needs is known.
        if (event->type() == QEvent::LayoutRequest && watched == parent()) {
            fit_();
        }
        return false;
    }

private:
    std::function<void()> fit_;
};

}  // namespace

TokenSheetFlow::TokenSheetFlow(QWidget* sheet, QLineEdit* token, bool canCancel,
                               std::function<bool()> filled)
    : sheet_(sheet),
      token_(token),
      canCancel_(canCancel),
      filled_(std::move(filled)),
      message_(onboardingMessageLabel(sheet)),
      buttons_(OnboardingButtons::make(canCancel, sheet)) {
    message_->setObjectName(QStringLiteral("messageLabel"));
    new SheetHeightKeeper(sheet, [sheet] { fitHeight(sheet); });
}

bool TokenSheetFlow::canSubmit() const {
    return !checking() && filled_ && filled_();
}

void TokenSheetFlow::setMessage(const std::optional<QString>& text) {
    onboardingSetMessage(message_, text);
    fitHeight(sheet_);
}

void TokenSheetFlow::fitHeight(QWidget* sheet) {
    QLayout* layout = sheet->layout();
    if (!sheet->isWindow() || layout == nullptr) {
        return;
    }
    layout->activate();
    const int width = sheet->width();
    const int needed = layout->hasHeightForWidth() ? layout->totalHeightForWidth(width)
                                                   : layout->totalSizeHint().height();
    if (sheet->minimumHeight() == needed && sheet->height() == needed) {
        return;
    }
    sheet->setMinimumHeight(needed);
    sheet->resize(width, needed);
}

void TokenSheetFlow::present(QWidget* sheet, QWidget* first) {
    // A dialog to assistive technology: a screen reader reads a dialog as it opens with its title
    // and the lines it shows (the heading, the instructions), before the field with the keyboard.
    declaredaccess::setRole(sheet, QAccessible::Dialog);
    sheet->ensurePolished();
    if (sheet->layout() != nullptr) {
        sheet->layout()->activate();
    }
    fitHeight(sheet);
    if (QWidget* parent = sheet->parentWidget()) {
        // Content on content: the frames, if any, are the window manager's.
        const QRect over = parent->window()->geometry();
        QRect placed(QPoint(0, 0), sheet->size());
        placed.moveCenter(over.center());
        sheet->setGeometry(placed);
    }
    // The field takes the keyboard itself, not through the sheet handing it on: a window with a
    // focus proxy is a stop of its own chain of Tab that lands on that field, and Tab past the
    // last control would go back to the field and never reach the controls above it (the sheet's
    // links).
    if (first != nullptr) {
        first->setFocus(Qt::OtherFocusReason);
    }
    sheet->show();
    sheet->raise();
    sheet->activateWindow();
}

void TokenSheetFlow::showButtons() {
    buttons_.show(checking(), canSubmit());
}

std::shared_ptr<TokenSheetFlow::Attempt> TokenSheetFlow::begin() {
    if (finished_ || !canSubmit()) {
        return nullptr;
    }
    attempt_ = std::make_shared<Attempt>();
    // The main button is disabled while the test runs; the keyboard on it would move on to the
    // next stop (Cancel, or a link), where the next Return would throw the sheet away.
    if (buttons_.submit->hasFocus()) {
        token_->setFocus(Qt::OtherFocusReason);
    }
    setMessage(std::nullopt);
    showButtons();
    return attempt_;
}

void TokenSheetFlow::end(const std::optional<QString>& failure) {
    attempt_.reset();
    if (failure) {
        setMessage(failure);
    } else {
        finished_ = true;
    }
    showButtons();
    if (failure) {
        keyboardToToken();
    }
}

void TokenSheetFlow::keyboardToToken() {
    // The user's work goes on with another token; a field the user went to meanwhile (the name)
    // keeps the keyboard, and so does a control outside the sheet.
    QWidget* focus = sheet_->window()->focusWidget();
    if (focus != nullptr && focus != token_ &&
        (!sheet_->isAncestorOf(focus) || qobject_cast<QLineEdit*>(focus) != nullptr)) {
        return;
    }
    if (focus != token_) {
        token_->setFocus(Qt::OtherFocusReason);
    }
    token_->selectAll();
}

bool TokenSheetFlow::cancel() {
    if (!canCancel_ || finished_) {
        return false;
    }
    finished_ = true;
    if (attempt_) {
        attempt_->dropped = true;
        attempt_->pending.cancel();
        attempt_.reset();
    }
    showButtons();
    return true;
}

bool TokenSheetFlow::handleKey(QKeyEvent* event, const std::function<void()>& submit,
                               const std::function<void()>& cancelSheet) const {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            submit();
            event->accept();
            return true;
        case Qt::Key_Escape:
            if (!canCancel_) {
                return false;
            }
            cancelSheet();
            event->accept();
            return true;
        default:
            return false;
    }
}

}  // namespace corvane
