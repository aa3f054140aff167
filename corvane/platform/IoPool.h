#pragma once

#include <QThreadPool>

#include <chrono>

namespace corvane {

/// The thread pool on which every blocking call runs (API requests, agent exchanges, keyring jobs
/// and password checks that may wait). What blocks there is one task per project poll (whose
/// requests the transport carries together), the few reads a poll starts beside its metrics,
/// agent exchanges and keyring jobs; a task waiting for one not yet started runs it itself, so a
/// small pool never deadlocks. Its threads stay for the life of the process.
QThreadPool& ioPool();
/// Waits until the I/O pool and the keyring thread have ended every task they were given, at most
/// `bound` in all; gives whether they did. The application calls it at its end, once its objects
/// are gone and before the application object is: a task that ends later reports to the main
/// thread (a watcher's event, a queued call) while the main thread's event dispatcher is being
/// destroyed, and the process crashes on its way out.
bool finishPoolWork(std::chrono::milliseconds bound);
/// The most threads the I/O pool runs.
inline constexpr int ioPoolThreads = 6;

}  // namespace corvane
