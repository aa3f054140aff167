#pragma once

// Tests that need something of the machine (the private session bus, the keyring, a locale) skip
// without it when run by hand. Under CI (CI=true) such a skip fails instead: a green CI run has
// run every test.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

namespace corvane::testing {

/// True under CI (the variable CI is "true"), where a skip for a missing service is a failure.
inline bool skipsAreFailures() {
    const char* ci = std::getenv("CI");
    return ci != nullptr && std::string_view(ci) == "true";
}

}  // namespace corvane::testing

/// Skips the test for a reason of the machine, or fails it under CI. Use where GTEST_SKIP()
/// would go: in a test's body or in SetUp().
#define CORVANE_SKIP_WITHOUT(reason)                          \
    do {                                                      \
        if (::corvane::testing::skipsAreFailures()) {         \
            FAIL() << (reason) << " (a skip fails under CI)"; \
        }                                                     \
        GTEST_SKIP() << (reason);                             \
    } while (false)
