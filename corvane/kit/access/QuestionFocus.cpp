/*
 * Moves the keyboard into a question inside a window and back out again. `enter` records the
 * question's widget and the widget focused before it in the installed `QuestionFocus`, then
 * focuses the first. The application-wide event filter later sees a widget around the question
 * hide and focuses the second.
 */
#include "corvane/kit/access/QuestionFocus.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include "corvane/kit/access/WidgetTree.h"

namespace corvane {

namespace {

QuestionFocus* questionFocus = nullptr;

}  // namespace

QuestionFocus::QuestionFocus(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("questionFocus"));
    qApp->installEventFilter(this);
    questionFocus = this;
    connect(this, &QObject::destroyed, [] { questionFocus = nullptr; });
}

void QuestionFocus::enter(QWidget* safe) {
    using widgettree::within;
    if (safe == nullptr) {
        return;
    }
    // Where the keyboard is, or was in the question's window while a menu that asked held it.
    QWidget* focus = QApplication::focusWidget();
    const QWidget* active = QApplication::activeWindow();
    const auto popup = [](const QWidget* widget) {
        return widget != nullptr && widget->window()->windowType() == Qt::Popup;
    };
    // With no focus widget, or one in a popup, the window's own `focusWidget` still tells where
    // the keyboard was. If another ordinary window is active, that memory is not used.
    if ((focus == nullptr || popup(focus)) &&
        (active == nullptr || active == safe->window() || popup(active))) {
        focus = safe->window()->focusWidget();
    }
    // A call while the keyboard is already in `safe` stops here, so the opener recorded first is
    // not replaced by the question's own button.
    if (focus == nullptr || focus->window() != safe->window() || within(focus, safe)) {
        return;
    }
    if (questionFocus != nullptr) {
        questionFocus->safe_ = safe;
        questionFocus->opener_ = focus;
    }
    safe->setFocus(Qt::OtherFocusReason);
}

bool QuestionFocus::eventFilter(QObject* watched, QEvent* event) {
    using widgettree::within;
    if (event->type() != QEvent::Hide || !watched->isWidgetType()) {
        return false;
    }
    auto* going = static_cast<QWidget*>(watched);
    QWidget* opener = opener_.data();
    // The keyboard must still be inside the part that hides: once the user has moved it elsewhere,
    // it stays there. An opener that hides along with the question is not focused either.
    if (going->isWindow() || !going->window()->isVisible() ||
        !within(QApplication::focusWidget(), going) || opener == nullptr ||
        !within(safe_.data(), going) || within(opener, going) || !opener->isVisible() ||
        !opener->isEnabled() || opener->window() != going->window()) {
        return false;
    }
    // A question closes: the keyboard goes back to where it asked from.
    opener_.clear();
    opener->setFocus(Qt::OtherFocusReason);
    return false;
}

}  // namespace corvane
