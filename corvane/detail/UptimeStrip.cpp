/*
 * Paints one bar per state and tracks which bar the pointer is over. Pointer events pass through
 * hoverAt() and hoverIndex() to setHovered(), the one place that changes hovered_, which repaints
 * and signals only on a real change. Geometry and colours come from static functions that use no
 * widget state, and paintEvent() combines them with the stored states, spacing and height.
 */
#include "corvane/detail/UptimeStrip.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "corvane/detail/UptimeTexts.h"
#include "corvane/kit/FollowAppearance.h"
#include "corvane/kit/access/DeclaredAccessibility.h"

namespace corvane {

using fernhold::UptimeState;

UptimeStrip::UptimeStrip(QWidget* parent) : QWidget(parent) {
    // Without tracking, Qt sends move events only while a mouse button is held.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(static_cast<int>(std::ceil(barHeight_)));
    setAccessibleName(uptimetexts::summary(states_));
    // One element, an image of the periods, heard by its summary alone.
    declaredaccess::combineChildren(this);
    declaredaccess::setRole(this, QAccessible::Graphic);
    followAppearance(this, [this] { update(); });
}

// The hovered index survives if it still names a bar: going from 30 states to 24 keeps 5 but drops
// 27. states_ is replaced first, so a listener to the signal sees the new states.
void UptimeStrip::setStates(States states) {
    if (states == states_) {
        return;
    }
    states_ = std::move(states);
    setAccessibleName(uptimetexts::summary(states_));
    if (states_.empty() || (hovered_ && *hovered_ >= static_cast<int>(states_.size()))) {
        setHovered(std::nullopt);
    }
    update();
}

// The widget's height is whole while a bar's may not be: 7.5 gives a widget of 8, and paintEvent()
// centres the bar with 0.25 above and below.
void UptimeStrip::setBarHeight(qreal height) {
    barHeight_ = height;
    setFixedHeight(static_cast<int>(std::ceil(height)));
    update();
}

void UptimeStrip::setSpacing(qreal spacing) {
    spacing_ = spacing;
    update();
}

void UptimeStrip::clearHover() {
    setHovered(std::nullopt);
}

qreal UptimeStrip::cornerRadius(qreal height) {
    return std::min(height * 0.25, 2.0);
}

qreal UptimeStrip::markHeight(qreal height) {
    return std::max(height / 5, 2.0);
}

// Gaps lie only between bars. A width of 238 with 24 bars and a spacing of 2 leaves 192, so bars
// are 8 wide and start every 10, the last ending at 238. If the gaps alone exceed the width, bars
// become 0 wide, not negative.
std::vector<QRectF> UptimeStrip::barRects(qreal width, int count, qreal spacing, qreal height) {
    std::vector<QRectF> rects;
    if (count <= 0) {
        return rects;
    }
    const qreal bar = std::max((width - spacing * (count - 1)) / count, 0.0);
    rects.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        rects.emplace_back(i * (bar + spacing), 0, bar, height);
    }
    return rects;
}

// Over a width of 240 with 24 bars, 125 gives 12.5 and so bar 12; -3 gives bar 0 and 240 gives 23.
std::optional<int> UptimeStrip::hoverIndex(qreal x, qreal width, int count) {
    // Without bars the clamp's bounds would be reversed, and a NaN would pass through it into the
    // integer conversion.
    if (count <= 0 || !std::isfinite(x)) {
        return std::nullopt;
    }
    const double share = x / std::max(width, 1.0) * count;
    // Clamped before the conversion, so that no position overflows the integer.
    const double index = std::clamp(std::trunc(share), 0.0, static_cast<double>(count - 1));
    return static_cast<int>(index);
}

QColor UptimeStrip::fill(std::optional<UptimeState> state, Appearance appearance) {
    if (!state) {
        return Theme::color(ThemeColor::card, appearance);
    }
    switch (*state) {
        case UptimeState::up:
        // An alert shares the green of a running period; paintEvent() adds the band that tells
        // them apart.
        case UptimeState::alert:
            return Theme::color(ThemeColor::green, appearance);
        case UptimeState::off: {
            QColor grey = Theme::color(ThemeColor::off, appearance);
            // Multiplied, so any transparency the theme colour already has is kept.
            grey.setAlphaF(grey.alphaF() * offOpacity);
            return grey;
        }
        case UptimeState::down:
            return Theme::color(ThemeColor::red, appearance);
    }
    return Theme::color(ThemeColor::card, appearance);
}

qreal UptimeStrip::opacity(int index, std::optional<int> hovered) {
    return !hovered || *hovered == index ? 1.0 : dimmed;
}

QSize UptimeStrip::sizeHint() const {
    return QSize(240, height());
}

// A minimum width of 0 lets a layout shrink the strip below its preferred 240.
QSize UptimeStrip::minimumSizeHint() const {
    return QSize(0, height());
}

void UptimeStrip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const Appearance appearance = Theme::appearance();
    const qreal top = (height() - barHeight_) / 2;
    const qreal radius = cornerRadius(barHeight_);
    const auto rects = barRects(width(), static_cast<int>(states_.size()), spacing_, barHeight_);
    // barRects() returns one rectangle per state, so i is valid in both lists.
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const QRectF bar = rects[i].translated(0, top);
        QPainterPath shape;
        shape.addRoundedRect(bar, radius, radius);
        painter.save();
        // Multiplies with the fill's own alpha: an off bar with an opaque theme grey is drawn at
        // 0.6 × 0.55 = 0.33 while another is hovered.
        painter.setOpacity(opacity(static_cast<int>(i), hovered_));
        // Cuts the square alert band to the bar's rounded top corners; restore() lifts the clip
        // before the next bar, which it would otherwise hide.
        painter.setClipPath(shape);
        painter.fillPath(shape, fill(states_[i], appearance));
        if (states_[i] == UptimeState::alert) {
            painter.fillRect(QRectF(bar.left(), bar.top(), bar.width(), markHeight(barHeight_)),
                             Theme::color(ThemeColor::orange, appearance));
        }
        painter.restore();
    }
}

void UptimeStrip::hoverAt(qreal x) {
    setHovered(hoverIndex(x, width(), static_cast<int>(states_.size())));
}

void UptimeStrip::mouseMoveEvent(QMouseEvent* event) {
    hoverAt(event->position().x());
    QWidget::mouseMoveEvent(event);
}

// Picks the bar on entry, without waiting for the first move.
void UptimeStrip::enterEvent(QEnterEvent* event) {
    hoverAt(event->position().x());
    QWidget::enterEvent(event);
}

void UptimeStrip::leaveEvent(QEvent* event) {
    setHovered(std::nullopt);
    QWidget::leaveEvent(event);
}

// hovered_ is stored before the signal, because listeners read it back through hovered().
void UptimeStrip::setHovered(std::optional<int> index) {
    if (index == hovered_) {
        return;
    }
    hovered_ = index;
    update();
    Q_EMIT hoveredChanged();
}

}  // namespace corvane
