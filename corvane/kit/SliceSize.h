#pragma once

#include <QElapsedTimer>

#include <cstddef>

namespace corvane {

/// How many parts one slice of a large page's building makes, learnt as it goes. A page that
/// makes its rows or lines a slice per turn of the event loop, so that no turn holds the main
/// thread for long, times each slice (`start`, `finish`) and sizes the next to take about `ms`:
/// the next slice's parts cost about as much as this one's did.
class SliceSize {
public:
    SliceSize(std::size_t first, int ms) : count_(first), ms_(ms) {}

    /// How many parts the next slice makes.
    std::size_t count() const { return count_; }

    /// A slice begins.
    void start() { took_.start(); }

    /// The slice begun by `start` is made: the next is twice as large when this one took under
    /// half its time, half as large (one part at the least) when it took longer.
    void finish() {
        const qint64 ms = took_.elapsed();
        if (ms * 2 < ms_) {
            count_ *= 2;
        } else if (ms > ms_ && count_ > 1) {
            count_ /= 2;
        }
    }

private:
    std::size_t count_;
    int ms_;
    QElapsedTimer took_;
};

}  // namespace corvane
