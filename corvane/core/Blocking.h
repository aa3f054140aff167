#pragma once

#include <QCoreApplication>
#include <QFuture>
#include <QFutureWatcher>
#include <QPointer>
#include <QPromise>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

#include "corvane/core/Outcome.h"
#include "corvane/platform/IoPool.h"

namespace corvane {

/// The one thread on which the core waits for the keyring (see runOnKeyring below).
QThreadPool& keyringPool();

template <class Fn>
using BlockingResult =
    std::conditional_t<std::is_void_v<std::invoke_result_t<Fn>>, Done, std::invoke_result_t<Fn>>;

/// Runs `fn` on `pool`; runBlocking runs it on the I/O pool. Every exception it throws, of any
/// type, is caught there and carried in the Outcome. Apply the result on the main thread with
/// thenOn(context, future, fn) below. Work made of several calls (a fan-out) runs as one task on
/// the pool that starts its calls with runBlocking and then waits for their futures: waiting on a
/// call no thread has started yet runs it in the waiting thread, so this never starves the pool.
/// Chains of continuations attached on pool threads (then() on then(), whenAll of continuations)
/// are avoided: under load Qt 6.4 crashed in them.
template <class Fn>
QFuture<Outcome<BlockingResult<Fn>>> runBlockingOn(QThreadPool& pool, Fn fn) {
    using R = BlockingResult<Fn>;
    return QtConcurrent::run(&pool, [fn = std::move(fn)]() mutable -> Outcome<R> {
        try {
            if constexpr (std::is_void_v<std::invoke_result_t<Fn>>) {
                fn();
                return Outcome<R>(Done{});
            } else {
                return Outcome<R>(fn());
            }
        } catch (...) {
            return Outcome<R>(std::current_exception());
        }
    });
}

template <class Fn>
QFuture<Outcome<BlockingResult<Fn>>> runBlocking(Fn fn) {
    return runBlockingOn(ioPool(), std::move(fn));
}

/// Runs `fn` on the core's keyring thread: one thread, so keyring calls run one at a time in the
/// order they were asked for (a delete asked for after a save never overtakes it), and a keyring
/// that waits to be unlocked holds up nothing but other keyring calls. Exceptions are carried as by
/// runBlocking.
template <class Fn>
QFuture<Outcome<BlockingResult<Fn>>> runOnKeyring(Fn fn) {
    return runBlockingOn(keyringPool(), std::move(fn));
}

/// Applies the result of `future` on the main thread: `fn(result)` runs there, and only while
/// `context` (a main-thread object) is still alive. The returned future carries what `fn` returns;
/// it is cancelled when `context` is gone by then, or when `future` was cancelled. Unlike
/// `future.then(context, fn)`, a context destroyed first is never dereferenced from another thread:
/// the context is tested on the main thread, where it is deleted. `fn` always runs on a later turn
/// of the event loop, never inside the call to thenOn.
namespace detail {
template <class T, class Fn>
struct ThenResult {
    using type = std::invoke_result_t<Fn, T>;
};
template <class Fn>
struct ThenResult<void, Fn> {
    using type = std::invoke_result_t<Fn>;
};
}  // namespace detail

template <class T, class Fn>
auto thenOn(QObject* context, QFuture<T> future, Fn fn) {
    using R = typename detail::ThenResult<T, Fn>::type;
    Q_ASSERT(context && QCoreApplication::instance() &&
             context->thread() == QCoreApplication::instance()->thread());
    auto promise = std::make_shared<QPromise<R>>();
    QFuture<R> result = promise->future();
    promise->start();
    // A watcher on the main thread hears of the end through events posted to it, so nothing of
    // ours runs on the thread that finishes `future`. Qt 6.4's continuations (`future.then`)
    // attached while another thread finishes the future crashed under load. The finished
    // signal comes on a later turn of the event loop, also for a future that has already
    // finished: `fn` never runs inside thenOn itself.
    auto watch = [guard = QPointer<QObject>(context), promise, future,
                  fn = std::move(fn)]() mutable {
        auto* watcher = new QFutureWatcher<T>();
        QObject::connect(watcher, &QFutureWatcherBase::finished, watcher,
                         [watcher, guard, promise, fn = std::move(fn)]() mutable {
                             watcher->deleteLater();
                             const QFuture<T> done = watcher->future();
                             bool valued = !done.isCanceled();
                             if constexpr (!std::is_void_v<T>) {
                                 valued = valued && done.resultCount() > 0;
                             }
                             if (!guard || !valued) {
                                 // A cancelled `future`, or a context gone by now: the result is
                                 // cancelled.
                                 promise->future().cancel();
                                 promise->finish();
                                 return;
                             }
                             if constexpr (std::is_void_v<T> && std::is_void_v<R>) {
                                 fn();
                             } else if constexpr (std::is_void_v<T>) {
                                 promise->addResult(fn());
                             } else if constexpr (std::is_void_v<R>) {
                                 fn(done.result());
                             } else {
                                 promise->addResult(fn(done.result()));
                             }
                             promise->finish();
                         });
        watcher->setFuture(future);
    };
    if (QThread::currentThread() == QCoreApplication::instance()->thread()) {
        watch();
    } else {
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(watch),
                                  Qt::QueuedConnection);
    }
    return result;
}

}  // namespace corvane
