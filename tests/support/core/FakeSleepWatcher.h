#pragma once

#include "corvane/platform/SleepWatcher.h"

namespace corvane::testing {

/// A sleep watcher that the test sends to sleep and wakes up.
class FakeSleepWatcher final : public SleepWatcher {
    Q_OBJECT

public:
    void sleep() { Q_EMIT willSleep(); }
    void wake() { Q_EMIT didWake(); }
};

}  // namespace corvane::testing
