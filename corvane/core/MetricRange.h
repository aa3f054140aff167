#pragma once

#include <array>
#include <chrono>
#include <optional>
#include <string_view>

#include <QLocale>
#include <QString>

#include "fernhold/support/JsonFwd.h"

namespace corvane {

/// The time window of a server's metric charts: the window of that length that ends at the
/// moment of the request. Stored and shown as its raw text.
enum class MetricRange { hour, sixHours, day, week, month };

/// Every range, shortest first.
inline constexpr std::array<MetricRange, 5> allMetricRanges{MetricRange::hour,
                                                            MetricRange::sixHours, MetricRange::day,
                                                            MetricRange::week, MetricRange::month};

/// "1h", "6h", "24h", "7d", "30d": also the range's identity and its display text.
std::string_view rawValue(MetricRange range);
/// Exactly the five raw texts, case-sensitive; any other text gives no range.
std::optional<MetricRange> parseMetricRange(std::string_view text);

/// The length of the window: 1 hour, 6 hours, 24 hours, 7 days or 30 days.
std::chrono::seconds window(MetricRange range);

/// The date-time pattern (QLocale::toString form) of the time labels under a chart: the locale's
/// clock time for ranges up to a day, its month abbreviation and day for longer ones.
QString axisFormat(MetricRange range, const QLocale& locale = QLocale());
/// The pattern of the time shown with a hovered chart value: the axis pattern, with the clock
/// time added for the ranges that label their axis with dates.
QString hoverFormat(MetricRange range, const QLocale& locale = QLocale());

/// JSON form: the raw text alone. Reading any other value fails.
void to_json(nlohmann::ordered_json& json, MetricRange range);
void fromJson(const fernhold::JsonReader& reader, MetricRange& range);

}  // namespace corvane
