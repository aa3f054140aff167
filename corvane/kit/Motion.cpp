/*
 * Decides whether views may animate and builds eased progress animations; spring() does not
 * consult that switch, so its caller has to.
 */
#include "corvane/kit/Motion.h"

#include <QEasingCurve>
#include <QGuiApplication>
#include <QVariantAnimation>

#include <cmath>
#include <optional>
#include <utility>

namespace corvane {

namespace {
// Empty until setEnabled() is called; from then on its value wins over the platform check.
std::optional<bool> forced;
}  // namespace

bool Motion::enabled() {
    if (forced) {
        return *forced;
    }
    return QGuiApplication::platformName() != QLatin1String("offscreen");
}

void Motion::setEnabled(bool on) {
    forced = on;
}

// The duration is the response times 1500, in milliseconds: 0.3 seconds gives 450.
QVariantAnimation* Motion::spring(QObject* owner, std::chrono::duration<double> response,
                                  std::function<void(qreal)> step) {
    auto* animation = new QVariantAnimation(owner);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    // A well-damped spring has visibly settled after about one and a half times its response.
    animation->setDuration(static_cast<int>(std::lround(response.count() * 1500.0)));
    animation->setEasingCurve(QEasingCurve::OutCubic);
    // With the animation as context, the step is released along with it.
    QObject::connect(animation, &QVariantAnimation::valueChanged, animation,
                     [step = std::move(step)](const QVariant& value) { step(value.toReal()); });
    return animation;
}

}  // namespace corvane
