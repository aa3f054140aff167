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

void IconTile::setTint(std::function<QColor()> tint) {
    tint_ = std::move(tint);
    update();
}

void IconTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QColor base = tint();
    // The soft gradient: a little lighter at the top, the colour itself at the bottom.
    QLinearGradient gradient(0, 0, 0, size_);
    gradient.setColorAt(0, base.lighter(118));
    gradient.setColorAt(1, base);
    painter.setBrush(gradient);
    const qreal radius = size_ * 0.25;
    painter.drawRoundedRect(QRectF(0, 0, size_, size_), radius, radius);
    const qreal side = size_ * 0.46 * 1.2;
    const QRectF box((size_ - side) / 2, (size_ - side) / 2, side, side);
    Symbols::paint(painter, box, symbol_, Qt::white);
}

}  // namespace corvane
