/*
 * Draws a white symbol on a rounded gradient square, either as a widget or, through the static
 * painter, inside a row that paints itself. The widget keeps a function for its tint, not a
 * colour, and asks it at each paint, so a repaint is enough to pick up a changed colour.
 */
#include "corvane/agentui/IconTile.h"

#include <QLinearGradient>
#include <QPainter>

#include <utility>

#include "corvane/kit/Symbols.h"

namespace corvane {

IconTile::IconTile(QString symbol, std::function<QColor()> tint, int size, QWidget* parent)
    : QWidget(parent), symbol_(std::move(symbol)), tint_(std::move(tint)), size_(size) {
    setFixedSize(size, size);
}

void IconTile::setSymbol(const QString& symbol) {
    if (symbol_ == symbol) {
        return;
    }
    symbol_ = symbol;
    update();
}

// Functions cannot be compared, so unlike setSymbol this repaints even when the tint stays the
// same.
void IconTile::setTint(std::function<QColor()> tint) {
    tint_ = std::move(tint);
    update();
}

void IconTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintTile(painter, QRectF(0, 0, size_, size_), symbol_, tint());
}

void IconTile::paintTile(QPainter& painter, const QRectF& square, const QString& symbol,
                         const QColor& tint) {
    // The painter may belong to a caller that goes on drawing, so its pen, brush and hints are put
    // back at the end.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const qreal size = square.width();
    // The soft gradient: a little lighter at the top, the colour itself at the bottom.
    QLinearGradient gradient(square.topLeft(), square.bottomLeft());
    gradient.setColorAt(0, tint.lighter(118));
    gradient.setColorAt(1, tint);
    painter.setBrush(gradient);
    const qreal radius = size * 0.25;
    painter.drawRoundedRect(square, radius, radius);
    // A tile of 24 has corners of radius 6 and a symbol box of about 13.2, which leaves about 5.4
    // free on each side.
    const qreal side = size * 0.46 * 1.2;
    const QRectF box(square.x() + (size - side) / 2, square.y() + (size - side) / 2, side, side);
    Symbols::paint(painter, box, symbol, Qt::white);
    painter.restore();
}

}  // namespace corvane
