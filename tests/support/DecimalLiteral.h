#pragma once

#include <string>

#include "fernhold/support/Decimal.h"

namespace fernhold::testing {

/// A decimal written in a test as text; the text must be valid.
inline Decimal dec(const std::string& text) {
    return Decimal::parse(text).value();
}

}  // namespace fernhold::testing
