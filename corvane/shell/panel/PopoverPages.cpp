// The panel's pages as they change: the page opened taking the keyboard, the page left kept a
// while for a screen reader, and the layouts of the panel's own widgets settled at once.

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QVBoxLayout>

#include "corvane/kit/access/StopAccessibility.h"
#include "corvane/shell/panel/PopoverView.h"

namespace corvane {

namespace {

/// Delivers the layout requests posted to `widget` and to its shown parts, each part's before
/// its own: a layout that settles asks the one around it to settle next. A hidden part settles
/// as it shows. Only a widget with a layout or with parts is asked to settle: its layout, or a
/// part that changed its size, is what asks.
void settleShown(QWidget& widget) {
    bool parts = false;
    const QObjectList children = widget.children();
    for (QObject* child : children) {
        if (!child->isWidgetType()) {
            continue;
        }
        parts = true;
        auto* part = static_cast<QWidget*>(child);
        if (!part->isHidden() && !part->isWindow()) {
            settleShown(*part);
        }
    }
    if (parts || widget.layout() != nullptr) {
        QCoreApplication::sendPostedEvents(&widget, QEvent::LayoutRequest);
    }
}

}  // namespace

void PopoverView::settleLayouts() {
    settleShown(*this);
    for (QWidget* around = parentWidget(); around != nullptr;
         around = around->isWindow() ? nullptr : around->parentWidget()) {
        QCoreApplication::sendPostedEvents(around, QEvent::LayoutRequest);
    }
}

void PopoverView::pageTakesKeyboard() {
    state_.searching = false;
    pageNamed_ = true;
    if (stopaccess::role(page_) != QAccessible::Pane) {
        stopaccess::setRole(page_, QAccessible::Pane);
    }
    // It holds the keyboard as the root does: no stop of the Tab chain, the keys it leaves (the
    // letters of type-to-search, Escape) go on to the root and the panel.
    page_->setFocusPolicy(Qt::ClickFocus);
    namePage();
    page_->setFocus(Qt::OtherFocusReason);
}

void PopoverView::focusInEvent(QFocusEvent* event) {
    // Qt tells the root's name and the keyboard's coming in this order.
    if (pageNamed_) {
        pageNamed_ = false;
        if (page_) {
            page_->setAccessibleName(QString());
        }
        namePage();
    }
    QWidget::focusInEvent(event);
}

void PopoverView::setAside(QWidget* page) {
    // Nothing of it reaches the panel any more (a search bar's news of the keyboard leaving it).
    QObject::disconnect(page, nullptr, this, nullptr);
    const QList<QObject*> parts = page->findChildren<QObject*>();
    for (QObject* part : parts) {
        QObject::disconnect(part, nullptr, this, nullptr);
    }
    // The control on it lets the keyboard go first: hidden with it, Qt would hand it on to the
    // next stop of the window (a footer button, heard for a moment) before the page opened
    // takes it.
    if (QWidget* focus = QApplication::focusWidget(); page->isAncestorOf(focus)) {
        focus->clearFocus();
    }
    page->hide();
    contentLayout_->removeWidget(page);
    page->setParent(&keptPages_);
    pageKept_.keep(page);
}

}  // namespace corvane
