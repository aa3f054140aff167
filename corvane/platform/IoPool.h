#pragma once

#include <QThreadPool>

namespace corvane {

/// The thread pool on which every blocking call runs (API requests, agent exchanges, keyring jobs
/// and password checks that may wait). What blocks there is one task per project poll (whose
/// requests the transport carries together), the few reads a poll starts beside its metrics,
/// agent exchanges and keyring jobs; a task waiting for one not yet started runs it itself, so a
/// small pool never deadlocks. Its threads stay for the life of the process.
QThreadPool& ioPool();
/// The most threads the I/O pool runs.
inline constexpr int ioPoolThreads = 6;

}  // namespace corvane
