#pragma once

// Waiting for a state in tests: for a condition, for everything posted to be delivered, never for a
// number of turns of the event loop or for a length of time.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QObject>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <functional>
#include <initializer_list>

namespace corvane::testing {

/// How long a test waits by default for something that is bound to happen: long enough for a
/// machine under heavy load (only a fault waits this long), never a measure of speed.
inline constexpr std::chrono::seconds patience{60};
/// The same in milliseconds, for Qt's waits that take a number (whose own default is a few
/// seconds: a busy machine can take longer to show and activate a window).
inline constexpr int patienceMs = static_cast<int>(std::chrono::milliseconds(patience).count());

/// Runs the event loop until `done()` holds or `timeout` passes; true when it held. For tests
/// only: the application never spins a nested loop.
inline bool spinUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds timeout = patience) {
    QDeadlineTimer deadline(timeout);
    while (!done()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

/// Runs the event loop until a wait of `interval`, begun now, has ended: by then every precise
/// timer of that interval or a shorter one that runs now has fired. For a check that something does
/// not happen when a timer ends. False when it did not end within `timeout`.
inline bool waitOut(std::chrono::milliseconds interval,
                    std::chrono::milliseconds timeout = patience) {
    QTimer later;
    later.setSingleShot(true);
    later.setTimerType(Qt::PreciseTimer);
    later.start(interval);
    return spinUntil([&] { return !later.isActive(); }, interval + timeout);
}

namespace detail {

/// Counts what the application delivers while it is installed as its event filter.
class DeliveryCounter final : public QObject {
public:
    int delivered = 0;

protected:
    bool eventFilter(QObject*, QEvent*) override {
        ++delivered;
        return false;
    }
};

}  // namespace detail

/// Delivers every event posted to this thread, and what those post in turn, until a delivery finds
/// nothing left (deferred deletes aside) or `deadline` passes; true when nothing was left. Timers
/// and other threads' work are not waited for: wait for their outcome with spinUntil.
inline bool deliverPosted(QDeadlineTimer deadline = QDeadlineTimer(patience)) {
    detail::DeliveryCounter counter;
    QCoreApplication::instance()->installEventFilter(&counter);
    bool drained = false;
    while (!drained && !deadline.hasExpired()) {
        counter.delivered = 0;
        QCoreApplication::sendPostedEvents();
        drained = counter.delivered == 0;
    }
    QCoreApplication::instance()->removeEventFilter(&counter);
    return drained;
}

/// Waits until none of `pools` runs a task and nothing posted to this thread is left, however often
/// the tasks and what they post start one another. Blocks while a pool works: for tasks that do not
/// wait for this thread. False when that took longer than `timeout`.
inline bool waitUntilIdle(std::initializer_list<QThreadPool*> pools,
                          std::chrono::milliseconds timeout = patience) {
    QDeadlineTimer deadline(timeout);
    detail::DeliveryCounter counter;
    QCoreApplication::instance()->installEventFilter(&counter);
    bool idle = false;
    while (!idle && !deadline.hasExpired()) {
        for (QThreadPool* pool : pools) {
            pool->waitForDone(static_cast<int>(std::max<qint64>(deadline.remainingTime(), 1)));
        }
        counter.delivered = 0;
        QCoreApplication::sendPostedEvents();
        idle = counter.delivered == 0;
        for (QThreadPool* pool : pools) {
            idle = idle && pool->activeThreadCount() == 0;
        }
    }
    QCoreApplication::instance()->removeEventFilter(&counter);
    return idle;
}

}  // namespace corvane::testing
