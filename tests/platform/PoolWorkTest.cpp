// The application's end waits for the work it left on the I/O pool and the keyring thread: a task
// that ended after the application object would report to a main thread that is being torn down.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "corvane/core/Blocking.h"
#include "corvane/platform/IoPool.h"
#include "support/Waiting.h"
#include "support/core/FakeAgentClient.h"
#include "support/core/Fakes.h"

namespace corvane::testing {
namespace {

TEST(PoolWorkTest, FinishingWaitsForHeldWorkAndTheKeyringCallItHandsOn) {
    // A poll held on the I/O pool that, once let through, asks the keyring for something: both
    // are still to run when the application ends.
    Gate gate;
    gate.close();
    std::atomic<bool> polled = false;
    std::atomic<bool> keyringAsked = false;
    ioPool().start([&] {
        gate.pass();
        polled = true;
        keyringPool().start([&] { keyringAsked = true; });
    });
    ASSERT_TRUE(spinUntil([&] { return gate.held() == 1; }));
    std::thread letThrough([&] { gate.open(); });

    EXPECT_TRUE(finishPoolWork(patience));
    EXPECT_TRUE(polled);
    EXPECT_TRUE(keyringAsked);
    EXPECT_EQ(ioPool().activeThreadCount(), 0);
    EXPECT_EQ(keyringPool().activeThreadCount(), 0);
    letThrough.join();
}

TEST(PoolWorkTest, AHeldTaskHoldsTheEndOnlyAsLongAsTheBound) {
    Gate gate;
    gate.close();
    std::atomic<bool> polled = false;
    ioPool().start([&] {
        gate.pass();
        polled = true;
    });
    ASSERT_TRUE(spinUntil([&] { return gate.held() == 1; }));
    EXPECT_FALSE(finishPoolWork(std::chrono::milliseconds(50)));
    EXPECT_FALSE(polled);
    gate.open();
    EXPECT_TRUE(finishPoolWork(patience));
    EXPECT_TRUE(polled);
}

TEST(PoolWorkTest, ThePoolsRunNewWorkAfterwards) {
    EXPECT_TRUE(finishPoolWork(patience));
    EXPECT_EQ(resultOf(runBlocking([] { return 7; })), 7);
    EXPECT_EQ(resultOf(runOnKeyring([] { return 8; })), 8);
}

}  // namespace
}  // namespace corvane::testing
