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
    if (kept_ != nullptr) {
        switch (event->type()) {
            case QEvent::KeyPress:
            case QEvent::MouseButtonPress:
            case QEvent::Wheel:
                // The user acts: the view is theirs again.
                stopKeeping();
                break;
            case QEvent::Resize:
            case QEvent::LayoutRequest:
                if (watched == area_ || watched == area_->viewport() ||
                    watched == area_->widget()) {
                    revealKept();
                }
                break;
            default:
                break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void FocusWatch::keepInView(QWidget* widget) {
    if (kept_ == nullptr) {
        // Only while a widget is kept: the user's first press or turn of the wheel ends it.
        qApp->installEventFilter(this);
        area_->viewport()->installEventFilter(this);
        if (QWidget* content = area_->widget()) {
            content->installEventFilter(this);
        }
    }
    kept_ = widget;
    reveal(area_, widget);
    revealKept();
}

void FocusWatch::revealKept() {
    if (keptQueued_) {
        return;
    }
    keptQueued_ = true;
    // Once the turn's layouts are done, where the widget has its place.
    QMetaObject::invokeMethod(
        this,
        [this] {
            keptQueued_ = false;
            QWidget* widget = kept_.data();
            if (widget == nullptr || !widget->isVisible()) {
                stopKeeping();
                return;
            }
            reveal(area_, widget);
        },
        Qt::QueuedConnection);
}

void FocusWatch::stopKeeping() {
    kept_.clear();
    qApp->removeEventFilter(this);
    area_->viewport()->removeEventFilter(this);
    if (QWidget* content = area_->widget()) {
        content->removeEventFilter(this);
    }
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
        // The content itself may hold the keyboard: nothing lies between them then.
        for (QWidget* at = widget == content ? nullptr : widget->parentWidget();
             at != nullptr && at != content; at = at->parentWidget()) {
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

void revealWhenPlaced(QWidget* widget) {
    for (QWidget* at = widget != nullptr ? widget->parentWidget() : nullptr; at != nullptr;
         at = at->parentWidget()) {
        auto* area = qobject_cast<QScrollArea*>(at);
        if (area == nullptr || area->widget() == nullptr || !area->widget()->isAncestorOf(widget)) {
            continue;
        }
        if (auto* watch = area->findChild<FocusWatch*>(QStringLiteral("followFocus"),
                                                       Qt::FindDirectChildrenOnly)) {
            watch->keepInView(widget);
            return;
        }
    }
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
