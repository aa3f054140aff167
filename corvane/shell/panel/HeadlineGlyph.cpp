/*
 * Draws one named symbol in a theme colour and can make it swell briefly. The animation only
 * writes scale_ and asks for a repaint, and paintEvent() applies that scale.
 */
#include "corvane/shell/panel/HeadlineGlyph.h"

#include <QEasingCurve>
#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

#include "corvane/kit/Motion.h"
#include "corvane/kit/Symbols.h"

namespace corvane {

HeadlineGlyph::HeadlineGlyph(qreal side, QWidget* parent) : QWidget(parent) {
    setFixedSize(static_cast<int>(std::ceil(side)), static_cast<int>(std::ceil(side)));
    bounce_ = new QVariantAnimation(this);
    bounce_->setDuration(450);
    // Starts and ends at 1.0, so the symbol returns to its normal size. The easing covers the
    // whole run, so the 1.2 peak at progress 0.4 comes after about 70 ms of the 450, followed by a
    // slower return.
    bounce_->setKeyValueAt(0, 1.0);
    bounce_->setKeyValueAt(0.4, 1.2);
    bounce_->setKeyValueAt(1, 1.0);
    bounce_->setEasingCurve(QEasingCurve::OutCubic);
    connect(bounce_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        scale_ = v.toReal();
        update();
    });
}

void HeadlineGlyph::set(const QString& name, ThemeColor color) {
    if (name == name_ && color == color_) {
        return;
    }
    name_ = name;
    color_ = color;
    update();
}

void HeadlineGlyph::bounce() {
    if (Motion::enabled() && isVisible()) {
        bounce_->start();
    }
}

void HeadlineGlyph::paintEvent(QPaintEvent*) {
    // Nothing is painted until set() has given a name.
    if (name_.isEmpty()) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QPointF centre = QRectF(rect()).center();
    // Moves the origin to the centre and back around the scaling, as the symbol would otherwise
    // grow from the top left corner.
    painter.translate(centre);
    painter.scale(scale_, scale_);
    painter.translate(-centre);
    Symbols::paint(painter, QRectF(rect()), name_, Theme::color(color_));
}

}  // namespace corvane
