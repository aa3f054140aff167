/*
 * Paints a thin thumb over the right edge of a scroll area and turns mouse drags into scrolling.
 * The area's own vertical bar, though never shown, holds the position: thumb() derives the drawn
 * shape from its range, page step and value, and valueAt() does the reverse for the mouse
 * handlers. These only set the bar's value; its signals then bring follow() to repaint, so wheel,
 * keys and dragging share one path.
 */
#include "corvane/shell/panel/OverlayScrollBar.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

#include "corvane/kit/FollowAppearance.h"
#include "corvane/kit/Theme.h"

namespace corvane {

namespace {

// The least thumb length, in the widget's logical pixels, so that a very long page still leaves
// something to take hold of.
constexpr qreal overlayMinimumThumb = 24;
constexpr qreal overlayInset = 2;

}  // namespace

OverlayScrollBar::OverlayScrollBar(QAbstractScrollArea* area)
    : QWidget(area), area_(area), bar_(area->verticalScrollBar()) {
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAttribute(Qt::WA_TranslucentBackground);
    setCursor(Qt::ArrowCursor);
    area->installEventFilter(this);
    connect(bar_, &QScrollBar::rangeChanged, this, &OverlayScrollBar::follow);
    connect(bar_, &QScrollBar::valueChanged, this, &OverlayScrollBar::follow);
    followAppearance(this, [this] { update(); });
    place();
    follow();
}

bool OverlayScrollBar::eventFilter(QObject* watched, QEvent* event) {
    // Only the area's geometry matters here; the event itself is passed on, so the area still
    // handles it.
    if (watched == area_ && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) {
        place();
    }
    return QWidget::eventFilter(watched, event);
}

void OverlayScrollBar::place() {
    if (!area_) {
        return;
    }
    setGeometry(area_->width() - thickness, 0, thickness, area_->height());
    // Stays above its siblings, the viewport among them, which would otherwise cover the thumb.
    raise();
}

void OverlayScrollBar::follow() {
    setVisible(bar_->maximum() > bar_->minimum());
    update();
}

// The thumb takes the page's share of the whole: at height 204 the track is 200, and a page step
// of 200 with a range of 600 gives a length of 50. Value 300 then puts its top at 2 + 150 * 300 /
// 600 = 77.
QRectF OverlayScrollBar::thumb() const {
    const int range = bar_->maximum() - bar_->minimum();
    if (range <= 0) {
        return {};
    }
    const qreal track = height() - 2 * overlayInset;
    const qreal page = bar_->pageStep();
    // On a track shorter than the minimum the lower bound shrinks with it, since std::clamp needs
    // its bounds in order.
    const qreal length =
        std::clamp(track * page / (page + range), std::min(overlayMinimumThumb, track), track);
    const qreal top = overlayInset + (track - length) * (bar_->value() - bar_->minimum()) / range;
    const qreal width = hovered_ || grab_ ? thickness - 2 : thickness - 4;
    // The right edge stays at 7 of the 8 pixels; hovering or dragging widens the thumb from 4 to
    // 6, leftwards.
    return {thickness - 1 - width, top, width, length};
}

int OverlayScrollBar::valueAt(qreal thumbTop) const {
    const int range = bar_->maximum() - bar_->minimum();
    const qreal travel = height() - 2 * overlayInset - thumb().height();
    // A thumb that fills the track has no travel to divide by.
    if (range <= 0 || travel <= 0) {
        return bar_->minimum();
    }
    // Undoes thumb()'s top: with a travel of 150 and a range of 600, a top of 77 gives 0.5, hence
    // 300. Dragging past either end stays at that end.
    const qreal share = std::clamp((thumbTop - overlayInset) / travel, 0.0, 1.0);
    return bar_->minimum() + static_cast<int>(std::lround(share * range));
}

void OverlayScrollBar::paintEvent(QPaintEvent*) {
    const QRectF shape = thumb();
    if (shape.isEmpty()) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QColor colour = Theme::secondary();
    colour.setAlphaF(colour.alphaF() * (hovered_ || grab_ ? 0.9f : 0.6f));
    painter.setBrush(colour);
    painter.drawRoundedRect(shape, shape.width() / 2, shape.width() / 2);
}

void OverlayScrollBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QRectF shape = thumb();
    const qreal y = event->position().y();
    // Only the height of the press counts, so the strip beside the narrow thumb takes hold of it
    // too.
    if (shape.contains(QPointF(shape.center().x(), y))) {
        grab_ = y - shape.top();
    } else {
        // A press on the track moves the thumb's middle there and keeps it for dragging.
        grab_ = shape.height() / 2;
        bar_->setValue(valueAt(y - *grab_));
    }
    update();
    event->accept();
}

void OverlayScrollBar::mouseMoveEvent(QMouseEvent* event) {
    if (grab_) {
        bar_->setValue(valueAt(event->position().y() - *grab_));
        event->accept();
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void OverlayScrollBar::mouseReleaseEvent(QMouseEvent* event) {
    if (grab_ && event->button() == Qt::LeftButton) {
        grab_.reset();
        update();
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void OverlayScrollBar::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QWidget::enterEvent(event);
}

void OverlayScrollBar::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QWidget::leaveEvent(event);
}

}  // namespace corvane
