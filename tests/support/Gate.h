#pragma once

#include <condition_variable>
#include <mutex>

namespace fernhold::testing {

/// A door for fakes that answer on another thread: while it is closed, pass() waits until the
/// test opens it again. Lets a test hold an answer back and watch what happens meanwhile.
class Gate {
public:
    void close() {
        std::lock_guard lock(mutex_);
        open_ = false;
    }
    void open() {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        changed_.notify_all();
    }
    /// Returns at once while open; else waits for open().
    void pass() {
        std::unique_lock lock(mutex_);
        ++waiting_;
        changed_.notify_all();
        changed_.wait(lock, [this] { return open_; });
        --waiting_;
    }
    /// How many callers wait at the gate now.
    int waiting() const {
        std::lock_guard lock(mutex_);
        return waiting_;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = true;
    int waiting_ = 0;
};

}  // namespace fernhold::testing
