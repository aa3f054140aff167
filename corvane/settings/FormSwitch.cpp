#include "corvane/settings/FormSwitch.h"

#include <QPainter>
#include <QVariantAnimation>

#include <chrono>

#include "corvane/kit/FocusRing.h"
#include "corvane/kit/FollowAppearance.h"
#include "corvane/kit/Motion.h"
#include "corvane/kit/Theme.h"

namespace corvane {

namespace {
constexpr int formSwitchWidth = 34;
constexpr int formSwitchHeight = 20;
}  // namespace

FormSwitch::FormSwitch(const QString& accessibleName, QWidget* parent)
    : QAbstractButton(parent),
      slide_(Motion::spring(this, std::chrono::milliseconds(250), [this](qreal progress) {
          const qreal target = isChecked() ? 1.0 : 0.0;
          knob_ = from_ + (target - from_) * progress;
          update();
      })) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(accessibleName);
    followAppearance(this, [this] { update(); });
}

QSize FormSwitch::sizeHint() const {
    return {formSwitchWidth + 6, formSwitchHeight + 6};
}

void FormSwitch::nextCheckState() {
    // A click or key press slides the knob; checkStateSet, called on the way, leaves it alone.
    flipping_ = true;
    QAbstractButton::nextCheckState();
    flipping_ = false;
    moveKnob(Motion::enabled());
}

void FormSwitch::checkStateSet() {
    // Set from outside: no slide.
    if (!flipping_) {
        moveKnob(false);
    }
}

void FormSwitch::moveKnob(bool animated) {
    slide_->stop();
    if (animated) {
        from_ = knob_;
        slide_->start();
    } else {
        knob_ = isChecked() ? 1.0 : 0.0;
        update();
    }
}

void FormSwitch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track =
        QRectF(0, 0, formSwitchWidth, formSwitchHeight)
            .translated((width() - formSwitchWidth) / 2.0, (height() - formSwitchHeight) / 2.0);
    const qreal radius = track.height() / 2;

    QColor off = Theme::color(ThemeColor::text);
    off.setAlphaF(0.18f);
    QColor fill = off;
    if (knob_ > 0) {
        const QColor on = Theme::accent();
        // Blend with the knob's position, so a slide also fades the colour.
        fill = QColor::fromRgbF(off.redF() + (on.redF() - off.redF()) * knob_,
                                off.greenF() + (on.greenF() - off.greenF()) * knob_,
                                off.blueF() + (on.blueF() - off.blueF()) * knob_,
                                off.alphaF() + (on.alphaF() - off.alphaF()) * knob_);
    }
    if (!isEnabled()) {
        fill.setAlphaF(fill.alphaF() * 0.5f);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(track, radius, radius);

    const qreal knobSide = track.height() - 4;
    const qreal x = track.left() + 2 + (track.width() - 4 - knobSide) * knob_;
    const QRectF knob(x, track.top() + 2, knobSide, knobSide);
    painter.setBrush(QColor(0, 0, 0, 40));
    painter.drawEllipse(knob.translated(0, 0.5));
    painter.setBrush(Qt::white);
    painter.drawEllipse(knob);

    // The ring only for focus that came from the keyboard, as the desktop's own controls do. A
    // pixel of the surface apart from the track: the ring touches only the surface, whatever
    // colour the track shows, on or off.
    if (focusring::shown(this)) {
        focusring::paint(painter, track.adjusted(-2, -2, 2, 2), radius + 2,
                         focusring::colour(this));
    }
}

}  // namespace corvane
