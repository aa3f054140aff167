#pragma once

// The socket side of an agent exchange: waiting with a deadline and a stop token, name
// resolution and connecting. Used only by the exchange's own sources.

#include <netdb.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>

namespace fernhold::agentio {

using SteadyClock = std::chrono::steady_clock;

/// A failure of the transport, before the exchange turns it into an AgentError.
struct TransportFailure {
    enum class Kind { posix, nameResolution, tls, other };
    Kind kind;
    int code = 0;
};

/// Owns one file descriptor and closes it.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    ~FileDescriptor();
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    int get() const { return fd_; }

private:
    int fd_;
};

/// Waits for a socket until the exchange's deadline, waking at once when the stop token is
/// requested. Throws AgentError::timedOut once the deadline has passed and AgentRequestCancelled
/// on a stop request.
class Waiter {
public:
    Waiter(SteadyClock::time_point deadline, std::stop_token stop);

    SteadyClock::time_point deadline() const { return deadline_; }
    const std::stop_token& stopToken() const { return stop_; }

    /// Throws when the stop token is requested or the deadline has passed.
    void check() const;

    /// Returns once the socket reports one of the events (or an error or hang-up).
    void wait(int fd, short events) const;

private:
    struct Wake {
        int fd;
        void operator()() const noexcept;
    };

    SteadyClock::time_point deadline_;
    std::stop_token stop_;
    FileDescriptor wake_;
    std::optional<std::stop_callback<Wake>> callback_;
};

/// One lookup in the system resolver, run on a thread of its own so that the exchange can give
/// up on it at its deadline or on a stop request; an abandoned lookup finishes and frees itself.
struct Lookup {
    std::mutex mutex;
    std::condition_variable_any finished;
    bool done = false;
    int status = 0;
    addrinfo* addresses = nullptr;

    ~Lookup();
};

/// Resolves `host` for TCP on `port`. Throws TransportFailure when the name does not resolve,
/// and what the waiter throws when the deadline passes or a stop is requested first.
std::shared_ptr<Lookup> resolve(const std::string& host, std::uint16_t port, const Waiter& waiter);

/// Connects to the first address that accepts, in the resolver's order. When none does, the
/// failure of the last one is reported.
FileDescriptor connectToAny(const addrinfo* addresses, const Waiter& waiter);

}  // namespace fernhold::agentio
