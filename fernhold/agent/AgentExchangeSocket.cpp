/*
 * Lets the exchange block on name resolution and sockets while every wait still ends at one shared
 * deadline or at a stop request. The same Waiter goes to resolve and then to connectToAny, which
 * walks the address list owned by the Lookup, so the Lookup has to live until connecting is done.
 * Sockets are non-blocking and poll does the waiting, with an eventfd beside the socket to carry a
 * stop request into it. Failed system calls are thrown as TransportFailure, a passed deadline or a
 * stop as its final exception.
 */
#include "fernhold/agent/AgentExchangeSocket.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <system_error>
#include <thread>

#include "fernhold/agent/AgentError.h"

namespace fernhold::agentio {

FileDescriptor::~FileDescriptor() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

Waiter::Waiter(SteadyClock::time_point deadline, std::stop_token stop)
    : deadline_(deadline), stop_(std::move(stop)) {
    if (stop_.stop_possible()) {
        wake_ = FileDescriptor(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
        if (wake_.get() < 0) {
            throw TransportFailure{TransportFailure::Kind::posix, errno};
        }
        // wake_ must be set first, since a stop already requested runs Wake right here. callback_
        // is the last member and so destroyed first, which keeps Wake from writing to a closed
        // descriptor.
        callback_.emplace(stop_, Wake{wake_.get()});
    }
}

void Waiter::check() const {
    if (stop_.stop_requested()) {
        throw AgentRequestCancelled();
    }
    if (SteadyClock::now() >= deadline_) {
        throw AgentError::timedOut();
    }
}

void Waiter::wait(int fd, short events) const {
    for (;;) {
        check();
        // Rounded up so that a last 0.4 ms waits 1 ms instead of spinning with a zero time-out.
        // The clamp to 0 matters because poll takes a negative time-out as no limit.
        auto remaining =
            std::chrono::ceil<std::chrono::milliseconds>(deadline_ - SteadyClock::now());
        int timeout = static_cast<int>(std::clamp<std::int64_t>(remaining.count(), 0, INT_MAX));
        pollfd fds[2] = {{fd, events, 0}, {wake_.get(), POLLIN, 0}};
        int ready = ::poll(fds, wake_.get() >= 0 ? 2 : 1, timeout);
        if (ready < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw TransportFailure{TransportFailure::Kind::posix, errno};
        }
        if (fds[1].revents != 0) {
            throw AgentRequestCancelled();
        }
        if (fds[0].revents != 0) {
            return;
        }
    }
}

void Waiter::Wake::operator()() const noexcept {
    std::uint64_t one = 1;
    [[maybe_unused]] auto written = ::write(fd, &one, sizeof one);
}

Lookup::~Lookup() {
    if (addresses != nullptr) {
        ::freeaddrinfo(addresses);
    }
}

std::shared_ptr<Lookup> resolve(const std::string& host, std::uint16_t port, const Waiter& waiter) {
    auto lookup = std::make_shared<Lookup>();
    try {
        // getaddrinfo cannot be interrupted, so it runs on a detached thread with its own copies
        // of host and service. If resolve gives up first, the captured shared pointer keeps the
        // Lookup alive until the thread is done with it.
        std::thread([lookup, host, service = std::to_string(port)] {
            addrinfo hints{};
            hints.ai_family = AF_UNSPEC;
            hints.ai_socktype = SOCK_STREAM;
            hints.ai_protocol = IPPROTO_TCP;
            hints.ai_flags = AI_NUMERICSERV;
            addrinfo* addresses = nullptr;
            int status = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &addresses);
            std::lock_guard lock(lookup->mutex);
            lookup->status = status;
            lookup->addresses = addresses;
            lookup->done = true;
            lookup->finished.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        throw TransportFailure{TransportFailure::Kind::other, 0};
    }
    std::unique_lock lock(lookup->mutex);
    std::stop_token stop = waiter.stopToken();
    // False means the lookup is unfinished; check then tells a stop from a passed deadline.
    if (!lookup->finished.wait_until(lock, stop, waiter.deadline(), [&] { return lookup->done; })) {
        lock.unlock();
        waiter.check();
        throw AgentError::timedOut();
    }
    if (lookup->status != 0 || lookup->addresses == nullptr) {
        throw TransportFailure{TransportFailure::Kind::nameResolution, lookup->status};
    }
    return lookup;
}

FileDescriptor connectToAny(const addrinfo* addresses, const Waiter& waiter) {
    int lastError = ECONNREFUSED;
    for (const addrinfo* address = addresses; address != nullptr; address = address->ai_next) {
        waiter.check();
        FileDescriptor socket(::socket(address->ai_family,
                                       address->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                                       address->ai_protocol));
        if (socket.get() < 0) {
            lastError = errno;
            continue;
        }
        if (::connect(socket.get(), address->ai_addr, address->ai_addrlen) == 0) {
            return socket;
        }
        if (errno != EINPROGRESS) {
            lastError = errno;
            continue;
        }
        // The socket turns writable when the attempt ends either way, and SO_ERROR tells which.
        // Running out of time here throws, so the remaining addresses are not tried.
        waiter.wait(socket.get(), POLLOUT);
        int error = 0;
        socklen_t length = sizeof error;
        if (::getsockopt(socket.get(), SOL_SOCKET, SO_ERROR, &error, &length) != 0) {
            error = errno;
        }
        if (error == 0) {
            return socket;
        }
        lastError = error;
    }
    throw TransportFailure{TransportFailure::Kind::posix, lastError};
}

}  // namespace fernhold::agentio
