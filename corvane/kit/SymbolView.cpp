/*
 * Shows one symbol in a fixed square widget. The setters store the new state and ask for a
 * repaint, and painting hands the name, the tint of that moment and any rotation to `Symbols`.
 */
#include "corvane/kit/SymbolView.h"

#include <QPainter>
#include <QtMath>

#include "corvane/kit/FollowAppearance.h"
#include "corvane/kit/Symbols.h"
#include "corvane/kit/Theme.h"

namespace corvane {

SymbolView::SymbolView(QString name, qreal side, std::function<QColor()> tint, QWidget* parent)
    : QWidget(parent), name_(std::move(name)), side_(side), tint_(std::move(tint)) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedSize(sizeHint());
    followAppearance(this, [this] { update(); });
}

void SymbolView::setName(const QString& name) {
    if (name != name_) {
        name_ = name;
        update();
    }
}

void SymbolView::setTint(std::function<QColor()> tint) {
    tint_ = std::move(tint);
    update();
}

void SymbolView::setAngle(qreal degrees) {
    if (degrees != angle_) {
        angle_ = degrees;
        update();
    }
}

QSize SymbolView::sizeHint() const {
    // Rounded up so that a fractional side is not cut: 13.5 gives 14.
    int side = qCeil(side_);
    return {side, side};
}

void SymbolView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QRectF box = rect();
    if (angle_ != 0) {
        // Moves the origin to the centre, turns, then moves it back, so `box` can be used
        // unchanged below.
        painter.translate(box.center());
        painter.rotate(angle_);
        painter.translate(-box.center());
    }
    Symbols::paint(painter, box, name_, tint_ ? tint_() : Theme::secondary());
}

}  // namespace corvane
