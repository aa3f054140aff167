/*
 * Answers which alerts fire and which identifiers are snoozed, and turns the engine's memory into
 * JSON and back. The queries scan the maps afresh on each call, and firing() and worstSeverity()
 * take no account of snoozes, which isSnoozed() answers separately. Writers and readers mirror
 * each other key by key, so a key changed on one side has to change on the other.
 */
#include "fernhold/engine/AlertState.h"

#include <algorithm>

#include "fernhold/support/JsonReader.h"
#include "fernhold/support/JsonWriter.h"
#include "fernhold/support/NumberKeyedMap.h"

namespace fernhold {

std::vector<FiringAlert> AlertState::firing() const {
    std::vector<FiringAlert> alerts;
    for (const auto& [id, track] : tracks_) {
        if (track.alert) {
            alerts.push_back(*track.alert);
        }
    }
    // tracks_ is a std::map, so alerts arrive in identifier order, and the stable sort keeps that
    // order for equal severity and start. A critical alert since 11:00 comes before a warning
    // since 10:00, which comes before a warning since 10:30.
    std::stable_sort(alerts.begin(), alerts.end(), [](const FiringAlert& a, const FiringAlert& b) {
        if (a.severity != b.severity) {
            return a.severity > b.severity;
        }
        return a.since < b.since;
    });
    return alerts;
}

std::optional<Severity> AlertState::worstSeverity() const {
    std::optional<Severity> worst;
    for (const auto& [id, track] : tracks_) {
        // The first firing alert is taken whatever its severity, and *worst is read only once it
        // holds a value.
        if (track.alert && (!worst || track.alert->severity > *worst)) {
            worst = track.alert->severity;
        }
    }
    return worst;
}

bool AlertState::isSnoozed(const std::string& id, Instant at) const {
    auto found = snoozed_.find(id);
    // The bound is exclusive: a snooze until 12:00 is over at 12:00 exactly. Expired entries stay
    // in the map and fail this test.
    return found != snoozed_.end() && found->second > at;
}

void AlertState::snooze(const std::string& id, Instant until) {
    // The new time wins even when it is earlier, so a call can also shorten or end a snooze.
    snoozed_.insert_or_assign(id, until);
}

void toJson(nlohmann::ordered_json& json, const AlertState::Track& value) {
    json = nlohmann::ordered_json::object();
    json["kind"] = toJson(value.kind);
    if (value.serverID) {
        json["serverID"] = *value.serverID;
    }
    json["raised"] = value.raised;
    json["cleared"] = value.cleared;
    if (value.aboveSince) {
        json["aboveSince"] = referenceSeconds(*value.aboveSince);
    }
    if (value.alert) {
        json["alert"] = toJson(*value.alert);
    }
}

void fromJson(const JsonReader& reader, AlertState::Track& value) {
    value.kind = reader.get<RuleKind>("kind");
    value.serverID = reader.getOptional<std::int64_t>("serverID");
    value.raised = reader.get<int>("raised");
    value.cleared = reader.get<int>("cleared");
    value.aboveSince = reader.getOptional<Instant>("aboveSince");
    value.alert = reader.getOptional<FiringAlert>("alert");
}

void toJson(nlohmann::ordered_json& json, const AlertState::Inventory& value) {
    json = nlohmann::ordered_json::object();
    json["servers"] = numberKeyedMapJson(value.servers);
    // An empty map is still written when present, which keeps "seen, but none there" apart from
    // "not seen yet".
    if (value.volumes) {
        json["volumes"] = numberKeyedMapJson(*value.volumes);
    }
    if (value.firewalls) {
        json["firewalls"] = numberKeyedMapJson(*value.firewalls);
    }
}

void fromJson(const JsonReader& reader, AlertState::Inventory& value) {
    value.servers = readNumberKeyedMap<std::string>(reader.member("servers"));
    // Cleared first, so a missing key leaves the map absent even if the target held one before.
    value.volumes.reset();
    if (auto volumes = reader.optionalMember("volumes")) {
        value.volumes = readNumberKeyedMap<std::string>(*volumes);
    }
    value.firewalls.reset();
    if (auto firewalls = reader.optionalMember("firewalls")) {
        value.firewalls = readNumberKeyedMap<std::string>(*firewalls);
    }
}

void toJson(nlohmann::ordered_json& json, const AlertState& value) {
    json = nlohmann::ordered_json::object();
    // Made an object explicitly: a default JSON value is null, and without tracks the loop would
    // leave it so.
    auto tracks = nlohmann::ordered_json::object();
    for (const auto& [id, track] : value.tracks()) {
        tracks[id] = toJson(track);
    }
    json["tracks"] = std::move(tracks);
    if (value.inventory()) {
        json["inventory"] = toJson(*value.inventory());
    }
    if (value.lastPoll()) {
        json["lastPoll"] = referenceSeconds(*value.lastPoll());
    }
    if (value.newestAction()) {
        json["newestAction"] = referenceSeconds(*value.newestAction());
    }
    auto snoozed = nlohmann::ordered_json::object();
    for (const auto& [id, until] : value.snoozed()) {
        snoozed[id] = referenceSeconds(until);
    }
    json["snoozed"] = std::move(snoozed);
}

void fromJson(const JsonReader& reader, AlertState& value) {
    value.tracks_ = reader.getMap<AlertState::Track>("tracks");
    value.inventory_ = reader.getOptional<AlertState::Inventory>("inventory");
    value.lastPoll_ = reader.getOptional<Instant>("lastPoll");
    value.newestAction_ = reader.getOptional<Instant>("newestAction");
    value.snoozed_ = reader.getMap<Instant>("snoozed");
}

}  // namespace fernhold
