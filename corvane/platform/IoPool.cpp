#include "corvane/platform/IoPool.h"

namespace corvane {

QThreadPool& ioPool() {
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool();
        p->setObjectName(QStringLiteral("corvane-io"));
        p->setMaxThreadCount(64);
        p->setExpiryTimeout(60'000);
        return p;
    }();
    return *pool;
}

QThreadPool& keyringPool() {
    // Never destroyed, like the I/O pool: a keyring call still waiting at exit holds up nothing.
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool();
        p->setObjectName(QStringLiteral("corvane-keyring"));
        p->setMaxThreadCount(1);
        p->setExpiryTimeout(60'000);
        return p;
    }();
    return *pool;
}

}  // namespace corvane
