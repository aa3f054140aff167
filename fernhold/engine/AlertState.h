#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "fernhold/engine/FiringAlert.h"
#include "fernhold/engine/RuleKind.h"
#include "fernhold/engine/Severity.h"
#include "fernhold/support/Instant.h"
#include "fernhold/support/JsonFwd.h"

namespace fernhold {

class RuleEngine;

/// The rule engine's memory for one project: a track for every alert identifier that is rising
/// or firing, the resources seen by the last poll, and the user's snoozes. The tracks, inventory,
/// last poll and newest action change only through the engine; snoozes only through snooze().
class AlertState {
public:
    /// What the engine follows for one alert identifier.
    struct Track {
        RuleKind kind = RuleKind::serverDown;
        /// The server concerned, when the identifier names one.
        std::optional<std::int64_t> serverID;
        /// Consecutive polls above the threshold.
        int raised = 0;
        /// Consecutive polls without the condition while the alert fires.
        int cleared = 0;
        /// The first poll of the current run above the threshold.
        std::optional<Instant> aboveSince;
        /// The alert while it fires.
        std::optional<FiringAlert> alert;

        friend bool operator==(const Track&, const Track&) = default;
    };

    /// The project's resources as last seen, for finding unexpected changes.
    struct Inventory {
        /// Server number to name.
        std::map<std::int64_t, std::string> servers;
        /// Volume number to name; absent until a poll brought volumes.
        std::optional<std::map<std::int64_t, std::string>> volumes;
        /// Firewall number to a fingerprint of its rules; absent until a poll brought firewalls.
        std::optional<std::map<std::int64_t, std::string>> firewalls;

        friend bool operator==(const Inventory&, const Inventory&) = default;
    };

    /// No tracks, no inventory, no last poll, no newest action, no snoozes.
    AlertState() = default;

    const std::map<std::string, Track>& tracks() const { return tracks_; }
    const std::optional<Inventory>& inventory() const { return inventory_; }
    const std::optional<Instant>& lastPoll() const { return lastPoll_; }
    /// The latest start among the actions seen so far.
    const std::optional<Instant>& newestAction() const { return newestAction_; }
    /// Per identifier, the time until which it is snoozed. Entries are never removed.
    const std::map<std::string, Instant>& snoozed() const { return snoozed_; }

    /// The alert of every track that holds one: critical first, then warning, then info; within a
    /// severity the longest-firing first (earlier since). Ties keep the tracks' order.
    std::vector<FiringAlert> firing() const;
    /// The highest severity among the firing alerts; absent when nothing fires.
    std::optional<Severity> worstSeverity() const;
    /// True when the identifier is snoozed until a time strictly later than `at`.
    bool isSnoozed(const std::string& id, Instant at) const;
    /// Snoozes the identifier until the given time, replacing an earlier snooze of it.
    void snooze(const std::string& id, Instant until);

    friend bool operator==(const AlertState&, const AlertState&) = default;

    friend void fromJson(const JsonReader& reader, AlertState& value);

private:
    friend class RuleEngine;

    std::map<std::string, Track> tracks_;
    std::optional<Inventory> inventory_;
    std::optional<Instant> lastPoll_;
    std::optional<Instant> newestAction_;
    std::map<std::string, Instant> snoozed_;
};

/// {"kind", "serverID", "raised", "cleared", "aboveSince", "alert"}; the optional keys are
/// written only when present.
void toJson(nlohmann::ordered_json& json, const AlertState::Track& value);
void fromJson(const JsonReader& reader, AlertState::Track& value);

/// {"servers", "volumes", "firewalls"}, each map an array alternating number and text; "servers"
/// is required, the others are written and read only when present.
void toJson(nlohmann::ordered_json& json, const AlertState::Inventory& value);
void fromJson(const JsonReader& reader, AlertState::Inventory& value);

/// {"tracks" and "snoozed" (objects keyed by identifier, always written and required),
/// "inventory", "lastPoll", "newestAction" (only when present)}; dates in seconds since
/// 2001-01-01.
void toJson(nlohmann::ordered_json& json, const AlertState& value);
void fromJson(const JsonReader& reader, AlertState& value);

}  // namespace fernhold
