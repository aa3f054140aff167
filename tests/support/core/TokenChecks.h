#pragma once

// The token check the application makes, over transports that a test hands out.

#include <string>
#include <utility>

#include "corvane/core/CheckToken.h"
#include "corvane/core/TokenChecker.h"

namespace corvane::testing {

/// Tests tokens as the application does, over the transports `transports` makes. `transports` is
/// asked when the check is asked for, on the caller's thread, not on the pool that runs the check:
/// it reads the test's fixture, which may be gone (or hand out another transport) by the time a
/// check left running starts there.
inline CheckToken checkingThrough(TokenChecker::TransportFactory transports) {
    return [transports = std::move(transports)](const std::string& token) {
        return TokenChecker([transport = transports()] { return transport; }).check(token);
    };
}

}  // namespace corvane::testing
