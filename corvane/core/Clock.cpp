/*
 * Supplies the current time in whole microseconds through one clock created on first use, and
 * formats an instant as local clock text.
 */
#include "corvane/core/Clock.h"

#include <QDateTime>
#include <QLocale>

#include <chrono>

namespace corvane {

fernhold::Instant SystemClock::now() const {
    return std::chrono::time_point_cast<std::chrono::microseconds>(
        std::chrono::system_clock::now());
}

std::shared_ptr<Clock> SystemClock::shared() {
    static const std::shared_ptr<Clock> clock = std::make_shared<SystemClock>();
    return clock;
}

QString localShortTime(fernhold::Instant instant) {
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(instant.time_since_epoch());
    // fromMSecsSinceEpoch yields local time, so one instant reads differently in another time
    // zone.
    return QLocale().toString(QDateTime::fromMSecsSinceEpoch(ms.count()).time(),
                              QLocale::ShortFormat);
}

}  // namespace corvane
