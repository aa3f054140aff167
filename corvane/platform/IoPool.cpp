#include "corvane/platform/IoPool.h"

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

void finishPoolWork() {
    // The keyring pool is asked last: a task of the I/O pool may still hand it a call. The keyring
    // thread runs until the application object goes, so its calls can end meanwhile.
    ioPool().waitForDone();
    keyringPool().waitForDone();
}

}  // namespace corvane
