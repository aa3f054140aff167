#include "corvane/shell/panel/PageArea.h"

#include <QCoreApplication>
#include <QEvent>
#include <QVBoxLayout>
#include <QWidget>

#include "corvane/kit/FollowFocus.h"
#include "corvane/shell/panel/OverlayScrollBar.h"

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

PageArea::PageArea(QWidget* parent) : QScrollArea(parent) {
    auto* content = new QWidget;
    pages_ = new QVBoxLayout(content);
    pages_->setContentsMargins(0, 0, 0, 0);
    pages_->setSpacing(0);

    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::NoFocus);
    viewport()->setAutoFillBackground(false);
    setWidget(content);
    followFocus(this);
    // The scroll area turns the page's background fill on when it takes the page: off again, so
    // the panel's one rounded background shows behind every page.
    content->setAutoFillBackground(false);
    setFixedHeight(0);
    // A thin bar over the right edge: rows keep the panel's full width whether the page scrolls
    // or not.
    new OverlayScrollBar(this);
}

int PageArea::pageHeight(int width) const {
    const QLayout* layout = widget()->layout();
    return layout->hasHeightForWidth() ? layout->totalHeightForWidth(width)
                                       : layout->totalSizeHint().height();
}

int PageArea::fit(int height, double cap) {
    const int area = height > cap ? static_cast<int>(cap) : height;
    if (this->height() != area || minimumHeight() != area) {
        setFixedHeight(area);
    }
    return area;
}

void settleLayouts(QWidget& panel) {
    settleShown(panel);
    for (QWidget* around = panel.parentWidget(); around != nullptr;
         around = around->isWindow() ? nullptr : around->parentWidget()) {
        QCoreApplication::sendPostedEvents(around, QEvent::LayoutRequest);
    }
}

}  // namespace corvane
