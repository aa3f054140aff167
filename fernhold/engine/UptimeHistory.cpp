/*
 * Keeps the worst state seen per server and hour, and reads it back as rows of hours or days. New
 * observations enter through record, which merges them into their hour and then trims old hours;
 * hourly and daily only look up, and daily folds a range of hours with worstState. Trimming and
 * range lookups both rely on the map being sorted by hour index. The JSON form stores states as
 * numbers under hour keys.
 */
#include "fernhold/engine/UptimeHistory.h"

#include <string>

#include "fernhold/support/JsonReader.h"
#include "fernhold/support/JsonWriter.h"
#include "fernhold/support/NumberKeyedMap.h"
#include "fernhold/support/Parsing.h"
#include "fernhold/support/Quoting.h"

namespace fernhold {

bool UptimeHistory::record(std::int64_t server, UptimeState state, Instant at) {
    const std::int64_t hour = hourIndex(at);
    Hours& series = hours[server];

    bool changed = true;
    // An existing slot is left untouched by try_emplace, so the merge below still sees the old
    // state. With alert (2) stored, up (0) changes nothing and gives false, while down (3)
    // replaces it and gives true.
    auto [slot, inserted] = series.try_emplace(hour, state);
    if (!inserted) {
        const UptimeState before = slot->second;
        slot->second = std::max(before, state);
        changed = slot->second != before;
    }

    // Age is measured from `at`, not from the clock, and the cutoff hour itself stays. The
    // retention is 744 hours, so recording in hour 1000 drops the hours below 256. Trimming does
    // not affect the result.
    const std::int64_t cutoff = hourIndex(at - std::chrono::seconds(retention));
    series.erase(series.begin(), series.lower_bound(cutoff));
    return changed;
}

void UptimeHistory::keep(const std::set<std::int64_t>& only) {
    std::erase_if(hours, [&](const auto& entry) { return !only.contains(entry.first); });
}

UptimeHistory::Hours UptimeHistory::series(std::int64_t server) const {
    auto found = hours.find(server);
    return found == hours.end() ? Hours{} : found->second;
}

std::vector<std::optional<UptimeState>> UptimeHistory::hourly(std::int64_t server, Instant endingAt,
                                                              int count) const {
    std::vector<std::optional<UptimeState>> out;
    if (count <= 0) {
        return out;
    }
    out.reserve(static_cast<std::size_t>(count));
    auto found = hours.find(server);
    // Ending in hour 100 with a count of 3 starts at 98 and covers 98, 99 and 100.
    const std::int64_t first = hourIndex(endingAt) - count + 1;
    for (int k = 0; k < count; ++k) {
        std::optional<UptimeState> state;
        if (found != hours.end()) {
            if (auto hour = found->second.find(first + k); hour != found->second.end()) {
                state = hour->second;
            }
        }
        // Pushed even when nothing was found, so that position k stands for hour first + k.
        out.push_back(state);
    }
    return out;
}

std::vector<std::optional<UptimeState>> UptimeHistory::daily(std::int64_t server, Instant endingAt,
                                                             int count,
                                                             const Calendar& calendar) const {
    std::vector<std::optional<UptimeState>> out;
    if (count <= 0) {
        return out;
    }
    out.reserve(static_cast<std::size_t>(count));
    auto found = hours.find(server);
    const Instant today = calendar.startOfDay(endingAt);
    for (int k = 0; k < count; ++k) {
        // An unknown server still gets a full row of `count` absent days.
        if (found == hours.end()) {
            out.emplace_back();
            continue;
        }
        const Instant dayStart = calendar.addingDays(today, k - count + 1);
        const Instant dayEnd = calendar.addingDays(dayStart, 1);
        // Both bounds are floored to an hour and the end is exclusive, so an hour that straddles
        // midnight counts only for the day that begins within it.
        out.push_back(worstState(found->second, hourIndex(dayStart), hourIndex(dayEnd)));
    }
    return out;
}

std::optional<UptimeState> worstState(const UptimeHistory::Hours& hours, std::int64_t first,
                                      std::int64_t end) {
    std::optional<UptimeState> worst;
    for (auto it = hours.lower_bound(first); it != hours.end() && it->first < end; ++it) {
        if (!worst || it->second > *worst) {
            worst = it->second;
        }
    }
    return worst;
}

void toJson(nlohmann::ordered_json& json, const UptimeHistory& value) {
    json = nlohmann::ordered_json::object();
    json["hours"] = numberKeyedMapJson(value.hours, [](const UptimeHistory::Hours& series) {
        auto hours = nlohmann::ordered_json::object();
        for (const auto& [hour, state] : series) {
            // JSON object keys must be text, hence the conversion that parseInt64 undoes on
            // reading.
            hours[std::to_string(hour)] = rawValue(state);
        }
        return hours;
    });
}

void fromJson(const JsonReader& reader, UptimeHistory& value) {
    value.hours = readNumberKeyedMap<UptimeHistory::Hours>(
        reader.member("hours"), [](const JsonReader& entries) {
            UptimeHistory::Hours series;
            entries.forEachMember([&](const std::string& key, const JsonReader& entry) {
                auto hour = parseInt64(key);
                if (!hour) {
                    // The lines below dereference the parsed values unchecked, so they depend on
                    // fail not returning.
                    entry.fail("Expected an hour index but found the key " + quotedText(key));
                }
                const auto number = entry.value<std::int64_t>();
                auto state = parseUptimeState(number);
                if (!state) {
                    entry.fail("Unknown uptime state " + std::to_string(number));
                }
                series[*hour] = *state;
            });
            return series;
        });
}

}  // namespace fernhold
