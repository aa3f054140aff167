// The panel's pages as they change: the page left kept a while for a screen reader, and the
// layouts of the panel's own widgets settled at once.

#include <QCoreApplication>
#include <QEvent>
#include <QVBoxLayout>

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

void PopoverView::setAside(QWidget* page) {
    page->hide();
    contentLayout_->removeWidget(page);
    // Nothing of it reaches the panel any more (a search bar's news of the keyboard leaving it).
    QObject::disconnect(page, nullptr, this, nullptr);
    const QList<QObject*> parts = page->findChildren<QObject*>();
    for (QObject* part : parts) {
        QObject::disconnect(part, nullptr, this, nullptr);
    }
    page->setParent(&keptPages_);
    pageKept_.keep(page);
}

}  // namespace corvane
