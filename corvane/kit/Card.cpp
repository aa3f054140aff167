/*
 * Paints a rounded surface in the theme's card colour and can cut its children to the same
 * corners. The colour is read at each paint, so a change of appearance needs only an update().
 * Clipping uses a widget mask.
 */
#include "corvane/kit/Card.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegion>

#include "corvane/kit/FollowAppearance.h"
#include "corvane/kit/Surface.h"
#include "corvane/kit/Theme.h"

namespace corvane {

Card::Card(qreal radius, QWidget* parent) : QWidget(parent), radius_(radius) {
    surface::declareCard(this);
    followAppearance(this, [this] { update(); });
}

void Card::setClipsChildren(bool clips) {
    clips_ = clips;
    updateClip();
}

void Card::paintSurface(QPainter& painter, const QRectF& rect, qreal radius) {
    // A widget that paints the card behind its texts says so to them.
    if (auto* widget = dynamic_cast<QWidget*>(painter.device())) {
        // Reached only when the painter draws on a widget; for a pixmap or another device the cast
        // gives null.
        surface::declareCard(widget);
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(rect, radius, radius);
    painter.fillPath(shape, Theme::card());
    painter.restore();
}

void Card::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintSurface(painter, QRectF(rect()), radius_);
}

void Card::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A mask does not grow or shrink with its widget, so it is rebuilt for the new size.
    if (clips_) {
        updateClip();
    }
}

void Card::updateClip() {
    if (!clips_) {
        clearMask();
        return;
    }
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), radius_, radius_);
    // Points are rounded to whole pixels, and a mask keeps or drops a pixel entirely, so the cut
    // edge is not smoothed.
    setMask(QRegion(shape.toFillPolygon().toPolygon()));
}

}  // namespace corvane
