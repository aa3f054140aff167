#include "corvane/kit/FollowFocus.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMetaObject>
#include <QRect>
#include <QScrollArea>
#include <QScrollBar>
#include <QVariant>
#include <QWidget>

namespace corvane {

namespace followfocus {

namespace {

/// The value a scroll bar takes to show the span [start, end) of the content in a view of
/// `length` that starts at `shown`: unchanged when it shows already, else moved by as little as
/// shows it; a span longer than the view shows its start.
int followFocusValue(int shown, int length, int start, int end) {
    if (start >= shown && end <= shown + length) {
        return shown;
    }
    if (end - start > length || start < shown) {
        return start;
    }
    return end - length;
}

/// The property that marks a context of the controls inside it.
constexpr char followFocusContext[] = "corvaneFollowFocusContext";

/// What shows of `widget` in `content`: its rectangle, clipped by every widget around it (a list
/// of its own inside the page shows only part of what it holds).
QRect followFocusShown(const QWidget* content, const QWidget* widget) {
    QRect rect = widget->rect();
    for (const QWidget* at = widget; at != content; at = at->parentWidget()) {
        rect = rect.translated(at->pos()).intersected(at->parentWidget()->rect());
    }
    return rect;
}

}  // namespace

void showWithContext(QWidget* widget) {
    widget->setProperty(followFocusContext, true);
}

FocusWatch::FocusWatch(QScrollArea* area) : QObject(area), area_(area) {
    setObjectName(QStringLiteral("followFocus"));
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* now) { focusChanged(now); });
    area_->installEventFilter(this);
}

QWidget* FocusWatch::focusInside() const {
    QWidget* focus = QApplication::focusWidget();
    QWidget* content = area_->widget();
    return focus != nullptr && content != nullptr && content->isAncestorOf(focus) ? focus : nullptr;
}

void FocusWatch::focusChanged(QWidget* now) {
    if (now == nullptr || now != focusInside()) {
        return;
    }
    // A press that gave the focus is the pointer's: the page stays where it was clicked.
    if (QGuiApplication::mouseButtons() != Qt::NoButton) {
        return;
    }
    reveal(area_, now);
    // The control may have come with rows of its own or on a page just shown, whose layouts
    // place it once the posted layout requests are handled: it is looked at once more then.
    if (again_ == nullptr) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                QWidget* widget = again_.data();
                again_.clear();
                if (widget != nullptr && widget == focusInside()) {
                    reveal(area_, widget);
                }
            },
            Qt::QueuedConnection);
    }
    again_ = now;
}

bool FocusWatch::eventFilter(QObject* watched, QEvent* event) {
    // A page shown with the focus already in it (a switch of pages) shows where it is.
    if (watched == area_ && event->type() == QEvent::Show) {
        if (QWidget* focus = focusInside()) {
            reveal(area_, focus);
        }
    }
    return QObject::eventFilter(watched, event);
}

void FocusWatch::reveal(QScrollArea* area, QWidget* widget) {
    QWidget* content = area->widget();
    if (content == nullptr || widget == nullptr || !content->isAncestorOf(widget)) {
        return;
    }
    QRect rect = followFocusShown(content, widget);
    if (rect.isEmpty()) {
        return;
    }
    rect.adjust(-margin, -margin, margin, margin);
    rect &= content->rect();
    const QSize view = area->viewport()->size();
    const QPoint shown = -content->pos();
    // A control shown whole already stays where it is; else it shows in its widest context that
    // fits (its card's edge, its section's header, the second line of its row), up and down.
    if (!QRect(shown, view).contains(rect)) {
        int top = rect.top();
        int bottom = rect.bottom();
        for (QWidget* at = widget->parentWidget(); at != content; at = at->parentWidget()) {
            if (!at->property(followFocusContext).toBool()) {
                continue;
            }
            const QRect context =
                followFocusShown(content, at).adjusted(0, -margin, 0, margin) & content->rect();
            if (context.height() <= view.height() && context.top() <= rect.top() &&
                context.bottom() >= rect.bottom()) {
                top = context.top();
                bottom = context.bottom();
            }
        }
        rect.setTop(top);
        rect.setBottom(bottom);
    }
    QScrollBar* vertical = area->verticalScrollBar();
    QScrollBar* horizontal = area->horizontalScrollBar();
    vertical->setValue(vertical->value() +
                       followFocusValue(shown.y(), view.height(), rect.top(), rect.bottom() + 1) -
                       shown.y());
    horizontal->setValue(horizontal->value() +
                         followFocusValue(shown.x(), view.width(), rect.left(), rect.right() + 1) -
                         shown.x());
}

}  // namespace followfocus

void followFocus(QScrollArea* area) {
    // Once per area: a second call finds the first watch.
    if (area != nullptr && area->findChild<QObject*>(QStringLiteral("followFocus"),
                                                     Qt::FindDirectChildrenOnly) == nullptr) {
        new followfocus::FocusWatch(area);
    }
}

}  // namespace corvane
