#pragma once

#include <QCoreApplication>
#include <QFuture>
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

namespace corvane {

/// The thread pool on which the core runs every blocking call of the library (API requests, agent
/// exchanges, keyring jobs that may wait). What blocks there is one task per project poll (whose
/// requests the transport carries together), the few reads a poll starts beside its metrics,
/// agent exchanges and keyring jobs; a task waiting for one not yet started runs it itself, so a
/// small pool never deadlocks. Its threads stay for the life of the process.
QThreadPool& ioPool();
/// The most threads the I/O pool runs.
inline constexpr int ioPoolThreads = 6;

/// The result of one blocking call: its value, or the exception it threw. Continuations on the
/// main thread receive an Outcome and never see an exception escape.
template <class T>
class Outcome {
public:
    Outcome() = default;
    explicit Outcome(T value) : value_(std::move(value)) {}
    explicit Outcome(std::exception_ptr error) : error_(std::move(error)) {}

    bool ok() const { return value_.has_value(); }
    const T& value() const& { return *value_; }
    T& value() & { return *value_; }
    T&& take() && { return std::move(*value_); }
    const std::exception_ptr& error() const { return error_; }

    /// The value, or the stored exception rethrown.
    const T& get() const {
        if (error_) {
            std::rethrow_exception(error_);
        }
        return *value_;
    }

private:
    std::optional<T> value_;
    std::exception_ptr error_;
};

/// A call without a value gives an Outcome of this.
using Done = std::monostate;

template <class Fn>
using BlockingResult =
    std::conditional_t<std::is_void_v<std::invoke_result_t<Fn>>, Done, std::invoke_result_t<Fn>>;

/// Runs `fn` on the I/O pool. Every exception it throws, of any type, is caught there and carried
/// in the Outcome. Apply the result on the main thread with thenOn(context, future, fn) below.
/// Work made of several calls (a fan-out) runs as one task on the pool that starts its calls with
/// runBlocking and then waits for their futures: waiting on a call no thread has started yet runs
/// it in the waiting thread, so this never starves the pool. Chains of continuations attached on
/// pool threads (then() on then(), whenAll of continuations) are avoided: under load Qt 6.4 crashed
/// in them.
template <class Fn>
QFuture<Outcome<BlockingResult<Fn>>> runBlocking(Fn fn) {
    using R = BlockingResult<Fn>;
    return QtConcurrent::run(&ioPool(), [fn = std::move(fn)]() mutable -> Outcome<R> {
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

/// Applies the result of `future` on the main thread: `fn(result)` runs there, and only while
/// `context` (a main-thread object) is still alive. The returned future carries what `fn` returns;
/// it is cancelled when `context` is gone by then, or when `future` was cancelled. Unlike
/// `future.then(context, fn)`, a context destroyed first is never dereferenced from another thread:
/// the continuation is queued to the application object and tests the context where it is deleted.
/// `fn` always runs on a later turn of the event loop, never inside the call to thenOn.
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
    // Runs on the main thread: `call` invokes `fn` with the parent's value, if it has one.
    auto apply = [guard = QPointer<QObject>(context), promise](auto&& call) {
        if (!guard) {
            promise->future().cancel();
            promise->finish();
            return;
        }
        if constexpr (std::is_void_v<R>) {
            call();
        } else {
            promise->addResult(call());
        }
        promise->finish();
    };
    // `call` is posted to the application object, so it always runs on a later turn of the main
    // event loop, also when `future` has already finished: `fn` never runs inside thenOn itself.
    auto post = [apply](auto call) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [apply, call = std::move(call)]() mutable { apply(call); }, Qt::QueuedConnection);
    };
    if constexpr (std::is_void_v<T>) {
        future.then([post, fn = std::move(fn)]() mutable {
            post([fn = std::move(fn)]() mutable { return fn(); });
        });
    } else {
        future.then([post, fn = std::move(fn)](T value) mutable {
            post([fn = std::move(fn), value = std::move(value)]() mutable {
                return fn(std::move(value));
            });
        });
    }
    // A cancelled `future` drops the continuation, and with it the last hold on `promise`, whose
    // destructor cancels the result.
    return result;
}

}  // namespace corvane
