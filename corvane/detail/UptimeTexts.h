#pragma once

#include <QString>

#include <optional>
#include <vector>

#include "fernhold/engine/UptimeTimeline.h"
#include "fernhold/support/Instant.h"

namespace corvane {

/// The period the uptime card shows; its raw value is its button's title.
enum class UptimeSpan { day, month };

/// The uptime card's periods and texts (its strip's among them), worked out from its buckets, the
/// timeline and the time.
namespace uptimetexts {

/// The state of each bucket, oldest first; none for a bucket without data.
using States = std::vector<std::optional<fernhold::UptimeState>>;

/// 24 hourly bars, 30 daily bars.
int bucketCount(UptimeSpan span);
/// "24h", "30d".
QString rawValue(UptimeSpan span);
/// Share of recorded periods that ran (alert periods count): "100%", "95.8%", "0%"; absent
/// without any recorded period.
std::optional<QString> percent(const States& states);
/// When bucket `index` was: now moved by whole hours (keeping its minutes) as a clock time, or by
/// whole days as month and day.
QString label(UptimeSpan span, int index, fernhold::Instant now);
/// "No data", or the state and where it was seen: "Stopped through Hetzner", "Running, per
/// Hetzner", "Down, seen by Corvane", "Running · ran 42 of 60 min", "Running, from the agent".
QString describe(const std::optional<fernhold::UptimeEntry>& entry);
/// The tip of the idle line: how many buckets have data when not all, where the data comes from,
/// and what the colours mean.
QString note(const States& states, UptimeSpan span, bool hasAgent);
/// The strip's accessible name: "No history yet", or "Running in <up> of <recorded> recorded
/// periods" (alert periods are recorded but not counted as running).
QString summary(const States& states);
/// "No history yet", or "Tracked since " and the month and day of the timeline's first hour.
QString trackedSince(const fernhold::UptimeTimeline& timeline);

}  // namespace uptimetexts

}  // namespace corvane
