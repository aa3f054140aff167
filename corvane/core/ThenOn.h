#pragma once

#include <QCoreApplication>
#include <QFuture>
#include <QFutureWatcher>
#include <QPointer>
#include <QPromise>
#include <QThread>

#include <memory>
#include <type_traits>
#include <utility>

namespace corvane {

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
