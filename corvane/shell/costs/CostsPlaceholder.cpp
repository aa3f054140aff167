/*
 * Paints rounded blocks in the outline of the costs page while its data loads. The height is fixed
 * once from the size hint, and painting walks down through the same distances, so both have to
 * change together.
 */
#include "corvane/shell/costs/CostsPlaceholder.h"

#include <QPainter>

#include "corvane/kit/Theme.h"

namespace corvane {

CostsPlaceholder::CostsPlaceholder(QWidget* parent) : PulsingPlaceholder(1.0, parent) {
    setAccessibleName(QStringLiteral("Loading costs"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(sizeHint().height());
}

QSize CostsPlaceholder::sizeHint() const {
    // Inset 16; 10 + 30 + 8 and three rows of 12 with 8 more above each, 10 apart.
    int content = 10 + 10 + 30 + 10 + 8 + 3 * (10 + 8 + 12);
    return QSize(320, 16 + content + 16);
}

void CostsPlaceholder::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(opacity());
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::card());
    qreal left = 16;
    qreal right = width() - 16;
    qreal y = 16;
    painter.drawRoundedRect(QRectF(left, y, 140, 10), 5, 5);
    y += 10 + 10;
    painter.drawRoundedRect(QRectF(left, y, 180, 30), 8, 8);
    y += 30 + 10;
    painter.drawRoundedRect(QRectF(left, y, right - left, 8), 4, 4);
    y += 8;
    // The full-width bar ends at y 84; three passes of 10 + 8 + 12 bring y to 174, and the bottom
    // inset of 16 makes up the hinted 190.
    for (int i = 0; i < 3; ++i) {
        y += 10 + 8;
        painter.drawRoundedRect(QRectF(left, y, 130, 12), 5, 5);
        painter.drawRoundedRect(QRectF(right - 60, y, 60, 12), 5, 5);
        y += 12;
    }
}

}  // namespace corvane
