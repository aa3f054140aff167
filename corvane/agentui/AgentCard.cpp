/*
 * Paints the rounded background that agent panels lay their contents on; the theme colour is read
 * at each paint, so an appearance change needs only a repaint.
 */
#include "corvane/agentui/AgentCard.h"

#include <QPainter>

#include "corvane/kit/Theme.h"

namespace corvane {

AgentCard::AgentCard(qreal radius, QWidget* parent) : QWidget(parent), radius_(radius) {
    connect(Theme::instance(), &Theme::appearanceChanged, this, [this] { update(); });
}

void AgentCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::card());
    painter.drawRoundedRect(QRectF(rect()), radius_, radius_);
}

}  // namespace corvane
