#pragma once

// The desktop a page's model opens addresses on, as a test sets it: one that takes or refuses
// what it is asked to open at once, or hands it on to the desktop's own opener.

#include <QFuture>
#include <QUrl>

#include <functional>
#include <utility>
#include <vector>

#include "corvane/kit/DesktopOpen.h"

namespace corvane::testing {

class StandInDesktop {
public:
    using Open = std::function<QFuture<bool>(const QUrl& address)>;

    /// `own` is the desktop's own opener as the code under test reaches it: the kit's by default,
    /// a model's adapter where the test keeps that in the way.
    explicit StandInDesktop(Open own = [](const QUrl& address) { return openOnDesktop(address); })
        : own_(std::move(own)) {}

    StandInDesktop(const StandInDesktop&) = delete;
    StandInDesktop& operator=(const StandInDesktop&) = delete;

    /// Keeps the address in `asked`; takes it (`opens`) or refuses it at once, or with
    /// `ownOpener` leaves the answer to the desktop's own opener.
    QFuture<bool> open(const QUrl& address) {
        asked.push_back(address);
        return ownOpener ? own_(address) : QtFuture::makeReadyFuture(opens);
    }
    /// `open` as the function a page or an adapter takes; the desktop must outlive it.
    Open opener() {
        return [this](const QUrl& address) { return open(address); };
    }

    /// Whether the desktop takes the addresses it is asked to open.
    bool opens = true;
    /// The addresses go to the desktop's own opener, whose answer counts instead.
    bool ownOpener = false;
    /// Every address asked for, in order.
    std::vector<QUrl> asked;

private:
    Open own_;
};

}  // namespace corvane::testing
