#pragma once

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <string>

#include "fernhold/support/Decimal.h"
#include "fernhold/support/Instant.h"
#include "fernhold/support/Iso8601.h"
#include "fernhold/support/JsonWriter.h"

namespace fernhold::testing {

/// A decimal written in a test as text; the text must be valid.
inline Decimal dec(const std::string& text) {
    return Decimal::parse(text).value();
}

/// An instant written in a test as ISO 8601 text; the text must be valid.
inline Instant at(const char* text) {
    return parseIso8601(text).value();
}

/// A JSON fixture under tests/data, by its path there ("models/pricing.json").
inline nlohmann::json loadJsonFixture(const std::string& path) {
    std::ifstream in(std::string(CORVANE_TEST_DATA) + "/" + path);
    if (!in) {
        throw std::runtime_error("missing fixture " + path);
    }
    std::stringstream text;
    text << in.rdbuf();
    return nlohmann::json::parse(text.str());
}

}  // namespace fernhold::testing
