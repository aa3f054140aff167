#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "fernhold/engine/RuleEngine.h"

/// Small helpers shared by the rule engine's sources; not part of the engine's interface.
namespace fernhold::ruleEngineDetail {

/// Truncated toward zero; beyond the 64-bit range saturated, not a number 0.
std::int64_t truncated(double value);

/// The larger of 1 and the value as a whole number: the form of counting thresholds.
inline std::int64_t countThreshold(double value) {
    std::int64_t whole = truncated(value);
    return whole < 1 ? 1 : whole;
}

/// above when value > limit, band when value > limit - width, below otherwise.
inline RuleEngine::Level level(double value, double limit, double width) {
    if (value > limit) {
        return RuleEngine::Level::above;
    }
    if (value > limit - width) {
        return RuleEngine::Level::band;
    }
    return RuleEngine::Level::below;
}

/// The pieces one after the other, built with one allocation at most.
inline std::string joined(std::initializer_list<std::string_view> pieces) {
    std::size_t size = 0;
    for (auto piece : pieces) {
        size += piece.size();
    }
    std::string text;
    text.reserve(size);
    for (auto piece : pieces) {
        text += piece;
    }
    return text;
}

/// The identifier of a per-server rule: raw value, ":", the server number.
std::string serverIdentifier(RuleKind kind, std::int64_t server);

/// The identifier of a per-server rule about one named thing (a mount point, a container): raw
/// value, ":", the name, ":", the server number.
std::string namedIdentifier(RuleKind kind, std::string_view name, std::int64_t server);

}  // namespace fernhold::ruleEngineDetail
