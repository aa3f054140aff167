#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "fernhold/support/Instant.h"
#include "fernhold/support/JsonFwd.h"

namespace fernhold {

/// The container engine's state as the agent reports it inside a snapshot: containers, named
/// volumes and the engine's disk usage. Also known as AgentSnapshot::Docker; its nested records as
/// AgentSnapshot::Container, AgentSnapshot::Volume and AgentSnapshot::DiskUsage.
struct Docker {
    /// The engine's disk usage in bytes.
    struct DiskUsage {
        std::int64_t images = 0;
        std::int64_t imagesReclaimable = 0;
        std::int64_t buildCache = 0;
        std::int64_t buildCacheReclaimable = 0;
        std::int64_t volumes = 0;
        std::int64_t volumesReclaimable = 0;
        std::int64_t containers = 0;

        /// images + buildCache + volumes + containers, saturated at the 64-bit limits.
        std::int64_t total() const;
        /// The reclaimable parts of images, build cache and volumes, saturated at the 64-bit
        /// limits.
        std::int64_t reclaimable() const;

        friend bool operator==(const DiskUsage&, const DiskUsage&) = default;
    };

    /// A named volume; identified by its name.
    struct Volume {
        std::string name;
        std::int64_t size = 0;
        std::int64_t containers = 0;

        const std::string& id() const { return name; }

        friend bool operator==(const Volume&, const Volume&) = default;
    };

    /// One container; identified by its id field.
    struct Container {
        /// A port binding. The JSON keys are "private" and "public".
        struct Port {
            std::int64_t privatePort = 0;
            std::optional<std::int64_t> publicPort;
            std::string type;
            std::optional<std::string> ip;

            friend bool operator==(const Port&, const Port&) = default;
        };

        struct Mount {
            std::string type;
            std::optional<std::string> name;
            std::optional<std::string> source;
            std::string destination;
            std::optional<bool> readOnly;

            friend bool operator==(const Mount&, const Mount&) = default;
        };

        /// The latest health check.
        struct HealthLog {
            std::int64_t exitCode = 0;
            std::string output;
            std::optional<Instant> time;

            friend bool operator==(const HealthLog&, const HealthLog&) = default;
        };

        std::string id;
        std::string name;
        std::string image;
        std::optional<std::string> project;
        std::string state;
        std::optional<std::string> health;
        std::int64_t exitCode = 0;
        std::optional<Instant> startedAt;
        std::optional<Instant> finishedAt;
        std::int64_t restartCount = 0;
        std::int64_t restartsLastHour = 0;
        std::optional<double> cpu;
        std::optional<std::int64_t> memory;
        std::optional<std::int64_t> memoryLimit;
        std::optional<std::vector<Port>> ports;
        std::optional<std::vector<Mount>> mounts;
        std::optional<std::vector<std::string>> networks;
        std::optional<Instant> createdAt;
        std::optional<HealthLog> healthLog;

        /// Exit codes that count as an ordinary stop: a clean exit and 128 plus SIGINT, SIGKILL
        /// and SIGTERM.
        inline static const std::set<std::int64_t> stopSignals{0, 130, 137, 143};

        /// The state word is "running".
        bool isRunning() const;
        /// The health word is present and "unhealthy".
        bool isUnhealthy() const;
        /// The state word is "restarting", or more than two restarts happened in the last hour.
        bool isRestartLoop() const;
        /// Exited or dead with an exit code outside stopSignals, finished strictly less than
        /// `within` before `now` (a finish after `now` counts as recent).
        bool crashed(TimeInterval within, Instant now) const;

        friend bool operator==(const Container&, const Container&) = default;
    };

    std::optional<std::string> error;
    std::vector<Container> containers;
    std::vector<Volume> volumes;
    std::optional<Instant> volumesTime;
    std::optional<DiskUsage> disk;

    friend bool operator==(const Docker&, const Docker&) = default;
};

/// Missing or null "containers" and "volumes" give empty lists; a "disk" that does not read as disk
/// usage gives no disk usage, while every other fault fails the whole.
void fromJson(const JsonReader& reader, Docker& value);
void fromJson(const JsonReader& reader, Docker::DiskUsage& value);
void fromJson(const JsonReader& reader, Docker::Volume& value);
void fromJson(const JsonReader& reader, Docker::Container& value);
void fromJson(const JsonReader& reader, Docker::Container::Port& value);
void fromJson(const JsonReader& reader, Docker::Container::Mount& value);
void fromJson(const JsonReader& reader, Docker::Container::HealthLog& value);

/// Writes the record with dates in the given form; absent optional values are left out, the lists
/// of Docker always written.
void toJson(nlohmann::ordered_json& json, const Docker& value, DateStrategy dates);
void toJson(nlohmann::ordered_json& json, const Docker::DiskUsage& value);
void toJson(nlohmann::ordered_json& json, const Docker::Volume& value);
void toJson(nlohmann::ordered_json& json, const Docker::Container& value, DateStrategy dates);
void toJson(nlohmann::ordered_json& json, const Docker::Container::Port& value);
void toJson(nlohmann::ordered_json& json, const Docker::Container::Mount& value);
void toJson(nlohmann::ordered_json& json, const Docker::Container::HealthLog& value,
            DateStrategy dates);

/// The agent's wire form: dates as seconds since 1970.
void toJson(nlohmann::ordered_json& json, const Docker& value);
void toJson(nlohmann::ordered_json& json, const Docker::Container& value);
void toJson(nlohmann::ordered_json& json, const Docker::Container::HealthLog& value);

}  // namespace fernhold

template <>
struct std::hash<fernhold::Docker> {
    std::size_t operator()(const fernhold::Docker& value) const noexcept;
};
template <>
struct std::hash<fernhold::Docker::DiskUsage> {
    std::size_t operator()(const fernhold::Docker::DiskUsage& value) const noexcept;
};
template <>
struct std::hash<fernhold::Docker::Volume> {
    std::size_t operator()(const fernhold::Docker::Volume& value) const noexcept;
};
template <>
struct std::hash<fernhold::Docker::Container> {
    std::size_t operator()(const fernhold::Docker::Container& value) const noexcept;
};
template <>
struct std::hash<fernhold::Docker::Container::Port> {
    std::size_t operator()(const fernhold::Docker::Container::Port& value) const noexcept;
};
template <>
struct std::hash<fernhold::Docker::Container::Mount> {
    std::size_t operator()(const fernhold::Docker::Container::Mount& value) const noexcept;
};
template <>
struct std::hash<fernhold::Docker::Container::HealthLog> {
    std::size_t operator()(const fernhold::Docker::Container::HealthLog& value) const noexcept;
};
