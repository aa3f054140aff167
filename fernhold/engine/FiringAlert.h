#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "fernhold/engine/RuleKind.h"
#include "fernhold/engine/Severity.h"
#include "fernhold/support/Instant.h"
#include "fernhold/support/JsonFwd.h"

namespace fernhold {

/// One alert that fires. Its identifier is unique within a project and is the alert's identity;
/// for the kinds a server can override, its last colon-separated part is the server number.
struct FiringAlert {
    std::string id;
    RuleKind kind = RuleKind::serverDown;
    Severity severity = Severity::info;
    /// The one-line description shown to the user, fixed when the alert fired.
    std::string title;
    /// The time of the poll on which the alert fired.
    Instant since{};

    friend bool operator==(const FiringAlert&, const FiringAlert&) = default;
};

/// {"id", "kind", "severity", "title", "since" (seconds since 2001-01-01)}, all required.
void toJson(nlohmann::ordered_json& json, const FiringAlert& value);
void fromJson(const JsonReader& reader, FiringAlert& value);

}  // namespace fernhold

template <>
struct std::hash<fernhold::FiringAlert> {
    std::size_t operator()(const fernhold::FiringAlert& value) const noexcept;
};
