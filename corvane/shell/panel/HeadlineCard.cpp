/*
 * Paints a rounded box in a faint tint behind the headline, with an outline when not calm, and
 * repaints only when setTint() brings a change.
 */
#include "corvane/shell/panel/HeadlineCard.h"

#include <QPainter>

namespace corvane {

HeadlineCard::HeadlineCard(QWidget* parent) : QWidget(parent) {}

void HeadlineCard::setTint(ThemeColor tint, bool calm) {
    if (tint == tint_ && calm == calm_) {
        return;
    }
    tint_ = tint;
    calm_ = calm;
    update();
}

void HeadlineCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QColor tint = Theme::color(tint_);
    QColor fill = tint;
    // Scales the tint's own alpha instead of replacing it, so a translucent theme colour stays
    // proportionally fainter.
    fill.setAlphaF(static_cast<float>(tint.alphaF() * (calm_ ? 0.08 : 0.1)));
    // Inset by half a unit so the 1-wide stroke, centred on the edge, falls inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(box, 10, 10);
    if (!calm_) {
        QColor stroke = tint;
        stroke.setAlphaF(static_cast<float>(tint.alphaF() * 0.3));
        painter.setPen(QPen(stroke, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box, 10, 10);
    }
}

}  // namespace corvane
