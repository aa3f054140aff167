#include "corvane/shell/Motion.h"

#include <QGuiApplication>

#include <cmath>
#include <optional>

namespace corvane {

namespace {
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

int Motion::springMilliseconds(std::chrono::duration<double> response) {
    // A well-damped spring has visibly settled after about one and a half times its response.
    return static_cast<int>(std::lround(response.count() * 1500.0));
}

}  // namespace corvane
