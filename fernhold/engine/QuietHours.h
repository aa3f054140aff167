#pragma once

#include <cstddef>
#include <functional>

#include "fernhold/support/Calendar.h"
#include "fernhold/support/Instant.h"
#include "fernhold/support/JsonFwd.h"

namespace fernhold {

/// A daily window of local time in which alerts are raised but not notified. Minutes count from
/// local midnight; the window runs from startMinute up to, not including, endMinute. An end before
/// the start runs past midnight; equal bounds make an empty window. No range is checked.
struct QuietHours {
    int startMinute = 0;
    int endMinute = 0;

    /// Whether the instant's local time of day, read in the calendar, falls inside the window.
    bool contains(Instant instant, const Calendar& calendar) const;

    friend bool operator==(const QuietHours&, const QuietHours&) = default;
};

/// {"startMinute", "endMinute"}, both required integers.
void toJson(nlohmann::ordered_json& json, const QuietHours& value);
void fromJson(const JsonReader& reader, QuietHours& value);

}  // namespace fernhold

template <>
struct std::hash<fernhold::QuietHours> {
    std::size_t operator()(const fernhold::QuietHours& value) const noexcept;
};
