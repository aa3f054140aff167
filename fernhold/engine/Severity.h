#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "fernhold/support/JsonFwd.h"

namespace fernhold {

/// How grave an alert is. Ordered by declaration: info < warning < critical (the built-in
/// comparison operators of the enumeration rank alerts).
enum class Severity { info, warning, critical };

inline constexpr std::array<Severity, 3> allSeverities{Severity::info, Severity::warning,
                                                       Severity::critical};

/// "info", "warning", "critical".
std::string_view rawValue(Severity severity);
/// Exactly the three raw values, case-sensitive.
std::optional<Severity> parseSeverity(std::string_view text);

/// JSON form: the raw value text.
void toJson(nlohmann::ordered_json& json, Severity severity);
void fromJson(const JsonReader& reader, Severity& severity);

}  // namespace fernhold
