#pragma once

// The token check the application makes, over transports that a test hands out.

#include <string>
#include <utility>

#include "corvane/core/CheckToken.h"
#include "corvane/core/TokenChecker.h"

namespace corvane::testing {

/// Tests tokens as the application does, over the transports `transports` makes.
inline CheckToken checkingThrough(TokenChecker::TransportFactory transports) {
    return [checker = TokenChecker(std::move(transports))](const std::string& token) {
        return checker.check(token);
    };
}

}  // namespace corvane::testing
