#pragma once

// What the benchmarks of a key's answer share: the longest time the main thread was held in one
// go and the timing of one key from the press to the page drawn.
// While the main thread is held the application answers no screen reader's question, and one
// asked about the object a key just chose is given up once it waits longer than the reader waits
// (bench/reader-patience.sh measures that).

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <functional>

#include <benchmark/benchmark.h>

namespace corvane::bench {

/// The longest time the main thread went without coming back to its event loop, watched by a
/// timer that fires on every turn of the loop.
class HoldWatch {
public:
    HoldWatch() {
        ticks_.setInterval(0);
        QObject::connect(&ticks_, &QTimer::timeout, [this] { tick(); });
    }

    /// Starts watching now.
    void start() {
        longest_ = 0;
        clock_.start();
        last_ = 0;
        ticks_.start();
    }
    /// Stops watching; the turn in progress counts up to now. Returns the longest hold in ms.
    double stop() {
        tick();
        ticks_.stop();
        return static_cast<double>(longest_) / 1e6;
    }
    /// Nanoseconds since `start()`.
    qint64 now() const { return clock_.nsecsElapsed(); }

private:
    void tick() {
        const qint64 at = clock_.nsecsElapsed();
        longest_ = std::max(longest_, at - last_);
        last_ = at;
    }

    QTimer ticks_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
};

/// One key's answer: the time from the press to the page drawn, in seconds, and the longest
/// hold of the main thread meanwhile and until the application is quiet again, in ms.
struct KeyAnswer {
    double drawn = 0;
    double hold = 0;
};

/// Runs `press`, then every turn of the loop until `whole` holds and every posted event is
/// handled (the paint among them): that is the page drawn. The watch goes on until `quiet`
/// holds too (a resize held back by a debounce has landed). Ends the run with `failed` when the
/// page is not whole within two minutes.
inline KeyAnswer answerTo(HoldWatch& watch, const std::function<void()>& press,
                          const std::function<bool()>& whole, const std::function<bool()>& quiet,
                          const std::function<void()>& failed) {
    constexpr qint64 limit = qint64(120) * 1000 * 1000 * 1000;
    watch.start();
    press();
    while (!whole()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (watch.now() > limit) {
            failed();
        }
    }
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    KeyAnswer answer;
    answer.drawn = static_cast<double>(watch.now()) / 1e9;
    while (!quiet()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (watch.now() > limit) {
            failed();
        }
    }
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    answer.hold = watch.stop();
    return answer;
}

/// A key's benchmark as each is run: three presses, timed by hand from the press to the page
/// drawn, in milliseconds.
inline void timedByHand(benchmark::internal::Benchmark* run) {
    run->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
}

/// A key's benchmark over a fleet of 60 servers and one of 1000.
inline void perFleet(benchmark::internal::Benchmark* run) {
    timedByHand(run->Arg(60)->Arg(1000)->ArgNames({"servers"}));
}

}  // namespace corvane::bench
