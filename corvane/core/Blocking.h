#pragma once

#include <QFuture>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <type_traits>
#include <utility>
#include <variant>

#include "corvane/core/Outcome.h"
#include "corvane/core/ThenOn.h"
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

}  // namespace corvane
