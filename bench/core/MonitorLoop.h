#pragma once

// How a benchmark drives the monitor's poll loop: it finds the loop's timer by its name and
// delivers the timer's expiry at once, as the event loop would when its time came.

#include <QCoreApplication>
#include <QTimer>
#include <QTimerEvent>

#include "corvane/core/Monitor.h"

namespace corvane::bench {

/// The monitor's loop timer, found by its name.
inline QTimer& loopTimer(const Monitor& monitor) {
    return *monitor.findChild<QTimer*>(Monitor::loopTimerName);
}

/// Starts the loop's next pass at once, as the event loop would when the timer's time came.
inline void startNextPass(const Monitor& monitor) {
    QTimer& timer = loopTimer(monitor);
    QTimerEvent event(timer.timerId());
    QCoreApplication::sendEvent(&timer, &event);
}

}  // namespace corvane::bench
