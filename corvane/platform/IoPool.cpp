#include "corvane/platform/IoPool.h"

#include <algorithm>

#include <malloc.h>

namespace corvane {

QThreadPool& ioPool() {
    static QThreadPool* pool = [] {
        // Every thread that allocates may get a malloc arena of its own, and memory freed in an
        // arena mostly stays with the process. Two arenas keep what the pool frees reusable by
        // all of its threads.
        mallopt(M_ARENA_MAX, 2);
        auto* p = new QThreadPool();
        p->setObjectName(QStringLiteral("corvane-io"));
        p->setMaxThreadCount(ioPoolThreads);
        // Threads stay: a pause between polls is longer than any sensible expiry, and making the
        // threads again at every poll costs more than keeping them.
        p->setExpiryTimeout(-1);
        return p;
    }();
    return *pool;
}

QThreadPool& keyringPool() {
    // Never destroyed, like the I/O pool; the application waits for its calls at its end.
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool();
        p->setObjectName(QStringLiteral("corvane-keyring"));
        p->setMaxThreadCount(1);
        p->setExpiryTimeout(60'000);
        return p;
    }();
    return *pool;
}

bool finishPoolWork(std::chrono::milliseconds bound) {
    // The keyring pool is asked last: a task of the I/O pool may still hand it a call. The keyring
    // thread runs until the application object goes, so its calls can end meanwhile.
    const auto end = std::chrono::steady_clock::now() + bound;
    const auto left = [&] {
        const auto rest = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        return static_cast<int>(std::max<std::chrono::milliseconds::rep>(rest.count(), 0));
    };
    return ioPool().waitForDone(left()) && keyringPool().waitForDone(left());
}

}  // namespace corvane
