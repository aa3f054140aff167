#include "corvane/core/Blocking.h"

#include <QObject>
#include <QThread>

#include <memory>
#include <stdexcept>

#include <gtest/gtest.h>

#include "support/core/Fakes.h"

namespace corvane {
namespace {

using testing::await;
using testing::spinUntil;

TEST(Blocking, ValueAndExceptionsReachTheMainThread) {
    QObject context;
    QThread* mainThread = QThread::currentThread();
    QThread* ranOn = nullptr;
    QThread* appliedOn = nullptr;
    int value = 0;
    auto future = runBlocking([&] {
                      ranOn = QThread::currentThread();
                      return 42;
                  }).then(&context, [&](Outcome<int> o) {
        appliedOn = QThread::currentThread();
        value = o.get();
    });
    ASSERT_TRUE(await(future));
    EXPECT_EQ(value, 42);
    EXPECT_NE(ranOn, mainThread);
    EXPECT_EQ(appliedOn, mainThread);

    std::string message;
    auto failing = runBlocking([]() -> int {
                       throw std::runtime_error("no route");
                   }).then(&context, [&](Outcome<int> o) {
        EXPECT_FALSE(o.ok());
        try {
            o.get();
        } catch (const std::runtime_error& e) {
            message = e.what();
        }
    });
    ASSERT_TRUE(await(failing));
    EXPECT_EQ(message, "no route");

    // Not a std::exception at all: still carried, never lost.
    bool sawError = false;
    auto odd = runBlocking([] { throw 7; }).then(&context, [&](Outcome<Done> o) {
        sawError = static_cast<bool>(o.error());
    });
    ASSERT_TRUE(await(odd));
    EXPECT_TRUE(sawError);
}

TEST(Blocking, NothingRunsAfterTheContextIsGone) {
    auto context = std::make_unique<QObject>();
    std::atomic<bool> release{false};
    bool applied = false;
    std::atomic<bool> finished{false};
    auto future = runBlocking([&] {
        while (!release) {
            QThread::msleep(1);
        }
        finished = true;
        return 1;
    });
    future.then(context.get(), [&](Outcome<int>) { applied = true; });
    context.reset();
    release = true;
    ASSERT_TRUE(spinUntil([&] { return finished.load(); }));
    spinUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_FALSE(applied);
}

}  // namespace
}  // namespace corvane
