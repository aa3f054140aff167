#include "corvane/settings/TokenSheetFlow.h"

#include <QKeyEvent>
#include <QLayout>
#include <QRect>

#include <utility>

namespace corvane {

TokenSheetFlow::TokenSheetFlow(QWidget* sheet, bool canCancel, std::function<bool()> filled)
    : sheet_(sheet),
      canCancel_(canCancel),
      filled_(std::move(filled)),
      message_(onboardingMessageLabel(sheet)),
      buttons_(OnboardingButtons::make(canCancel, sheet)) {
    message_->setObjectName(QStringLiteral("messageLabel"));
}

bool TokenSheetFlow::canSubmit() const {
    return !checking() && filled_ && filled_();
}

std::optional<QString> TokenSheetFlow::message() const {
    return onboardingMessage(message_);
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
    sheet->setMinimumHeight(needed);
    sheet->resize(width, needed);
}

void TokenSheetFlow::present(QWidget* sheet) {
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
    // A window that hands the keyboard on to a field is a stop of its own chain of Tab that lands
    // on that field: Tab past the last control would go back to the field and never reach the
    // controls above it (the sheet's links). The field takes the keyboard as the sheet shows
    // instead.
    if (QWidget* first = sheet->focusProxy(); first != nullptr && sheet->isWindow()) {
        sheet->setFocusProxy(nullptr);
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
