/*
 * Exercises runBlocking, which runs a function on another thread, and thenOn, which applies a
 * continuation to its future on the thread of a context object. Values and exceptions travel
 * between the two in an Outcome. The tests must turn the event loop through await or spinUntil,
 * because a continuation is delivered there and not inside the call. The later tests destroy the
 * context or cancel the source and expect the continuation to be skipped.
 */
#include "corvane/core/Blocking.h"

#include <QObject>
#include <QThread>

#include <QPromise>

#include <atomic>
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
    auto future = thenOn(&context, runBlocking([&] {
        ranOn = QThread::currentThread();
        return 42;
    }),
                         [&](Outcome<int> o) {
                             appliedOn = QThread::currentThread();
                             value = o.get();
                         });
    ASSERT_TRUE(await(future));
    EXPECT_EQ(value, 42);
    EXPECT_NE(ranOn, mainThread);
    EXPECT_EQ(appliedOn, mainThread);

    std::string message;
    // The lambda names int as its return type because its body only throws; without that it would
    // return void and yield an Outcome<Done>, as the one further down does. get() throws the
    // carried exception again.
    auto failing =
        thenOn(&context, runBlocking([]() -> int { throw std::runtime_error("no route"); }),
               [&](Outcome<int> o) {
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
    auto odd = thenOn(&context, runBlocking([] { throw 7; }),
                      [&](Outcome<Done> o) { sawError = static_cast<bool>(o.error()); });
    ASSERT_TRUE(await(odd));
    EXPECT_TRUE(sawError);
}

TEST(Blocking, NothingRunsAfterTheContextIsGone) {
    auto context = std::make_unique<QObject>();
    // Read by the worker and set by the test, hence atomic. `applied` can be a plain bool, since a
    // continuation would run on the test's own thread.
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
    thenOn(context.get(), future, [&](Outcome<int>) { applied = true; });
    // The order matters: the worker is still waiting for `release`, so the context is certainly
    // gone before there is a result to deliver.
    context.reset();
    release = true;
    ASSERT_TRUE(spinUntil([&] { return finished.load(); }));
    // The condition is never true, so this turns the event loop for the full 100 ms and gives a
    // stray continuation the chance to show itself.
    spinUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_FALSE(applied);
}

TEST(Blocking, ThenOnAppliesOnTheMainThreadWhileTheContextLives) {
    QObject context;
    QThread* appliedOn = nullptr;
    // What the continuation returns becomes the result of the new future: 20 from the worker turns
    // into 21.
    auto applied = thenOn(&context, runBlocking([] { return 20; }), [&](Outcome<int> o) {
        appliedOn = QThread::currentThread();
        return o.get() + 1;
    });
    ASSERT_TRUE(await(applied));
    EXPECT_EQ(appliedOn, QThread::currentThread());
    // Checked before result(), because a cancelled future may hold no result to read.
    ASSERT_FALSE(applied.isCanceled());
    EXPECT_EQ(applied.result(), 21);
}

TEST(Blocking, ThenOnNeverRunsInsideTheCall) {
    // A future that has already finished (with and without a value) is applied on a later turn of
    // the event loop, not while the caller is still inside thenOn.
    QObject context;
    bool ran = false;
    auto withValue = thenOn(&context, QtFuture::makeReadyFuture(7), [&](int v) {
        ran = true;
        return v;
    });
    EXPECT_FALSE(ran);
    ASSERT_TRUE(await(withValue));
    EXPECT_TRUE(ran);
    EXPECT_EQ(withValue.result(), 7);

    bool ranVoid = false;
    // A future without a value calls the continuation with no argument.
    auto withoutValue = thenOn(&context, QtFuture::makeReadyFuture(), [&] { ranVoid = true; });
    EXPECT_FALSE(ranVoid);
    ASSERT_TRUE(await(withoutValue));
    EXPECT_TRUE(ranVoid);
}

TEST(Blocking, ThenOnCancelsWhenTheContextOrTheWorkIsGone) {
    // The context goes while the call still runs: the continuation never runs, the result is
    // cancelled rather than left pending.
    auto context = std::make_unique<QObject>();
    std::atomic<bool> release{false};
    bool applied = false;
    auto work = runBlocking([&] {
        while (!release) {
            QThread::msleep(1);
        }
        return 1;
    });
    auto result = thenOn(context.get(), work, [&](Outcome<int>) { applied = true; });
    context.reset();
    release = true;
    // Waits for the finished state, which a cancelled future must reach too; otherwise a caller
    // waiting on it would hang.
    ASSERT_TRUE(spinUntil([&] { return result.isFinished(); }));
    EXPECT_TRUE(result.isCanceled());
    EXPECT_FALSE(applied);

    // A cancelled source cancels the result too.
    QObject alive;
    QPromise<int> promise;
    promise.start();
    auto cancelled = thenOn(&alive, promise.future(), [&](int) {
        applied = true;
        return 0;
    });
    promise.future().cancel();
    // Cancelling alone does not finish a promise, so it is also finished here, without a result
    // ever being added.
    promise.finish();
    ASSERT_TRUE(spinUntil([&] { return cancelled.isFinished(); }));
    EXPECT_TRUE(cancelled.isCanceled());
    EXPECT_FALSE(applied);
}

}  // namespace
}  // namespace corvane
