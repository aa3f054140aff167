/*
 * Draws a thin usage bar: a faint track with a coloured fill over it. The fraction is stored as
 * given and limited only when the fill's width is worked out, so fraction() can return a value
 * outside 0 to 1.
 */
#include "corvane/agentui/UsageBar.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <utility>

#include "corvane/kit/Theme.h"

namespace corvane {

UsageBar::UsageBar(double fraction, std::function<QColor()> color, QWidget* parent)
    : QWidget(parent), fraction_(fraction), color_(std::move(color)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(height);
}

double UsageBar::clamped(double fraction) {
    // Not a number needs its own test, because its comparison with 0 is false and it would slip
    // through.
    if (std::isnan(fraction) || fraction <= 0) {
        return 0;
    }
    return std::min(fraction, 1.0);
}

double UsageBar::fillWidth(double fraction, double width) {
    // In a bar 200 wide, 0.5 gives 100, while 0.01 gives 2 and is raised to the stub of 3. Even 0
    // shows the stub.
    return std::max(stub, width * clamped(fraction));
}

void UsageBar::setFraction(double fraction) {
    if (fraction_ == fraction) {
        return;
    }
    fraction_ = fraction;
    update();
}

void UsageBar::setColor(std::function<QColor()> color) {
    color_ = std::move(color);
    update();
}

QSize UsageBar::sizeHint() const {
    return QSize(100, height);
}

QSize UsageBar::minimumSizeHint() const {
    return QSize(static_cast<int>(stub), height);
}

void UsageBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const qreal h = height;
    const qreal w = width();
    QColor track = Theme::divider();
    track.setAlphaF(track.alphaF() * 0.6f);
    painter.setBrush(track);
    painter.drawRoundedRect(QRectF(0, 0, w, h), h / 2, h / 2);
    painter.setBrush(color());
    // A bar narrower than the stub would otherwise be filled past its edge.
    const qreal fill = std::min(w, fillWidth(fraction_, w));
    const qreal x = layoutDirection() == Qt::RightToLeft ? w - fill : 0;
    painter.drawRoundedRect(QRectF(x, 0, fill, h), h / 2, h / 2);
}

}  // namespace corvane
