#pragma once

// Small builders for the rule engine's inputs, so that scenarios read as what they show: a server
// and its status, a series of readings ending at the poll, an agent snapshot with a few disks.

#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "fernhold/agent/AgentSnapshot.h"
#include "fernhold/engine/AlertEvent.h"
#include "fernhold/engine/AlertSettings.h"
#include "fernhold/engine/AlertState.h"
#include "fernhold/engine/PollSnapshot.h"
#include "fernhold/engine/RuleEngine.h"
#include "fernhold/models/Firewall.h"
#include "fernhold/models/Metrics.h"
#include "fernhold/models/Server.h"
#include "fernhold/models/ServerAction.h"
#include "fernhold/support/Calendar.h"
#include "fernhold/support/Instant.h"
#include "fernhold/support/JsonReader.h"
#include "fernhold/support/JsonWriter.h"

namespace fernhold::testing {

/// 2026-05-01 12:00:00 UTC, a Friday noon: outside any night-time quiet hours.
inline const Instant noon = Instant(std::chrono::seconds(1777636800));

/// The instant a number of seconds after noon.
inline Instant after(double seconds) {
    return noon + TimeInterval(seconds);
}

inline Server server(std::int64_t id, std::string name,
                     ServerStatus status = ServerStatus::running) {
    Server value;
    value.id = id;
    value.name = std::move(name);
    value.status = status;
    value.serverType.cores = 1;
    return value;
}

/// One reading per value, `step` seconds apart, the last one at `end`.
inline std::vector<MetricPoint> readings(Instant end, std::vector<double> values,
                                         double step = 60) {
    std::vector<MetricPoint> points;
    const auto count = values.size();
    for (std::size_t i = 0; i < count; ++i) {
        points.push_back(
            {end - TimeInterval(step * static_cast<double>(count - 1 - i)), values[i]});
    }
    return points;
}

/// `count` readings of the same value, 60 seconds apart, ending at `end`.
inline std::vector<MetricPoint> steady(Instant end, std::size_t count, double value) {
    return readings(end, std::vector<double>(count, value));
}

inline ServerMetrics cpuMetrics(std::vector<MetricPoint> points) {
    ServerMetrics metrics;
    metrics.series[std::string(MetricSeries::cpu)] = std::move(points);
    return metrics;
}

inline AgentSnapshot::Disk disk(std::string mount, std::int64_t used, std::int64_t available,
                                bool readOnly = false) {
    AgentSnapshot::Disk value;
    value.mount = std::move(mount);
    value.device = "/dev/" + value.mount;
    value.fs = "ext4";
    value.total = used + available;
    value.used = used;
    value.available = available;
    value.readOnly = readOnly;
    return value;
}

/// A snapshot with the memory in use as a percentage of 100 bytes and the given disks.
inline AgentSnapshot agentSnapshot(std::int64_t memoryUsedPercent = 40,
                                   std::vector<AgentSnapshot::Disk> disks = {}) {
    AgentSnapshot value;
    value.version = "0.1.1";
    value.memory.total = 100;
    value.memory.available = 100 - memoryUsedPercent;
    value.disks = std::move(disks);
    return value;
}

inline AgentSnapshot::Container container(std::string name, std::string state = "running") {
    AgentSnapshot::Container value;
    value.id = name + "-id";
    value.name = std::move(name);
    value.state = std::move(state);
    return value;
}

inline AgentReport answered(AgentSnapshot snapshot) {
    return AgentReport{std::move(snapshot), 0};
}

inline AgentReport silent(int failures) {
    return AgentReport{std::nullopt, failures};
}

inline ServerAction action(std::int64_t id, std::string command, Instant started,
                           std::int64_t serverID) {
    ServerAction value;
    value.id = id;
    value.command = std::move(command);
    value.status = "success";
    value.started = started;
    value.resources.push_back({serverID, "server"});
    return value;
}

inline PollSnapshot poll(Instant time, std::vector<Server> servers) {
    PollSnapshot snapshot;
    snapshot.time = time;
    snapshot.servers = std::move(servers);
    return snapshot;
}

/// The default settings with one rule replaced.
inline AlertSettings withRule(AlertSettings settings, RuleConfig rule) {
    for (auto& entry : settings.rules) {
        if (entry.kind == rule.kind) {
            entry = rule;
        }
    }
    return settings;
}

inline RuleConfig defaultRule(RuleKind kind) {
    for (const auto& rule : RuleConfig::defaults()) {
        if (rule.kind == kind) {
            return rule;
        }
    }
    return {};
}

/// A state read from its JSON form: the way to hold given tracks and inventory outside the engine.
inline AlertState stateFromJson(nlohmann::json json) {
    if (!json.contains("tracks")) {
        json["tracks"] = nlohmann::json::object();
    }
    if (!json.contains("snoozed")) {
        json["snoozed"] = nlohmann::json::object();
    }
    return JsonReader(json, DateStrategy::referenceSeconds).value<AlertState>();
}

/// Events written as short texts ("fired memory:7 notify", "resolved serverDown:1"), so that a
/// whole poll's events compare in one line.
inline std::vector<std::string> describe(const std::vector<AlertEvent>& events) {
    std::vector<std::string> texts;
    for (const auto& event : events) {
        if (const auto* fired = event.asFired()) {
            texts.push_back("fired " + fired->alert.id + (fired->notify ? " notify" : " quiet"));
        } else {
            texts.push_back("resolved " + event.asResolved()->id);
        }
    }
    return texts;
}

/// An engine and the state it carries from poll to poll, as a project's poller keeps them.
class Polls {
public:
    explicit Polls(AlertSettings settings = AlertSettings::defaults(),
                   Calendar calendar = Calendar::utc())
        : engine_(std::move(settings), calendar) {}

    /// Evaluates one poll, keeps the returned state and returns the events as texts.
    std::vector<std::string> run(const PollSnapshot& snapshot) {
        auto [next, events] = engine_.evaluate(snapshot, state_);
        state_ = std::move(next);
        lastEvents_ = std::move(events);
        return describe(lastEvents_);
    }

    void setSettings(AlertSettings settings) {
        engine_ = RuleEngine(std::move(settings), engine_.calendar());
    }

    AlertState& state() { return state_; }
    const std::vector<AlertEvent>& lastEvents() const { return lastEvents_; }
    const AlertState::Track* track(const std::string& id) const {
        auto found = state_.tracks().find(id);
        return found == state_.tracks().end() ? nullptr : &found->second;
    }

private:
    RuleEngine engine_;
    AlertState state_;
    std::vector<AlertEvent> lastEvents_;
};

using Strings = std::vector<std::string>;

}  // namespace fernhold::testing
