#pragma once

#include <QThreadPool>

namespace corvane {

/// The thread pool on which every blocking call runs (API requests, agent exchanges, keyring jobs
/// and password checks that may wait). Its threads mostly wait on the network, so it is much
/// larger than the number of cores; idle threads end after a minute.
QThreadPool& ioPool();

}  // namespace corvane
