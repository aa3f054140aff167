#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fernhold/agent/Docker.h"
#include "fernhold/support/Instant.h"
#include "fernhold/support/JsonFwd.h"

namespace fernhold {

/// Compares two texts character by character, except that runs of decimal digits standing at the
/// same place compare by their numeric value (any length, leading zeros ignored): "0.1.10" is
/// above "0.1.9", "0.1" below "0.1.1", and the empty text below any other. Other characters compare
/// by their byte value; when one text ends while all before was equal, it is the lower one.
std::weak_ordering compareVersionTexts(std::string_view lhs, std::string_view rhs);

/// One reading of a server's inside as its agent reports it.
struct AgentSnapshot {
    /// The version from which agents report read-only file systems and per-container ports,
    /// mounts and networks.
    static constexpr std::string_view readOnlyVersion = "0.1.1";

    struct Host {
        std::string hostname;
        std::string os;
        std::string kernel;
        std::string arch;
        std::optional<std::int64_t> serverID;
        Instant bootTime{};
        std::int64_t cores = 0;
        std::vector<double> load;

        friend bool operator==(const Host&, const Host&) = default;
    };

    /// Memory and swap in bytes.
    struct Memory {
        std::int64_t total = 0;
        std::int64_t available = 0;
        std::int64_t swapTotal = 0;
        std::int64_t swapFree = 0;

        /// total - available, 0 when negative.
        std::int64_t used() const;
        /// used / total; 0 when total is 0 or less.
        double usedFraction() const;
        /// swapTotal - swapFree, 0 when negative.
        std::int64_t swapUsed() const;
        /// swapUsed / swapTotal; 0 when swapTotal is 0 or less.
        double swapFraction() const;

        friend bool operator==(const Memory&, const Memory&) = default;
    };

    /// A mounted file system, sizes in bytes; identified by its device.
    struct Disk {
        std::string mount;
        std::string device;
        std::string fs;
        std::int64_t total = 0;
        std::int64_t used = 0;
        std::int64_t available = 0;
        std::int64_t inodesTotal = 0;
        std::int64_t inodesUsed = 0;
        bool readOnly = false;

        const std::string& id() const { return device; }
        /// used / (used + available), the share a user can fill, not used / total; 0 when the
        /// sum is below 1.
        double usedFraction() const;
        /// inodesUsed / inodesTotal; 0 when inodesTotal is 0 or less.
        double inodesFraction() const;

        friend bool operator==(const Disk&, const Disk&) = default;
    };

    struct System {
        bool rebootRequired = false;
        std::vector<std::string> failedUnits;

        friend bool operator==(const System&, const System&) = default;
    };

    using Docker = fernhold::Docker;
    using Container = Docker::Container;
    using Volume = Docker::Volume;
    using DiskUsage = Docker::DiskUsage;

    std::string version;
    Instant time{};
    Host host;
    Memory memory;
    std::vector<Disk> disks;
    System system;
    std::optional<Docker> docker;

    /// False only when the version compares below readOnlyVersion (compareVersionTexts).
    bool reportsReadOnly() const;
    /// This snapshot, with every disk's readOnly cleared when the agent is too old to report it.
    AgentSnapshot normalized() const;

    friend bool operator==(const AgentSnapshot&, const AgentSnapshot&) = default;
};

void fromJson(const JsonReader& reader, AgentSnapshot& value);
void fromJson(const JsonReader& reader, AgentSnapshot::Host& value);
void fromJson(const JsonReader& reader, AgentSnapshot::Memory& value);
void fromJson(const JsonReader& reader, AgentSnapshot::Disk& value);
void fromJson(const JsonReader& reader, AgentSnapshot::System& value);

/// Writes the record with dates in the given form; absent optional values are left out.
void toJson(nlohmann::ordered_json& json, const AgentSnapshot& value, DateStrategy dates);
void toJson(nlohmann::ordered_json& json, const AgentSnapshot::Host& value, DateStrategy dates);
void toJson(nlohmann::ordered_json& json, const AgentSnapshot::Memory& value);
void toJson(nlohmann::ordered_json& json, const AgentSnapshot::Disk& value);
void toJson(nlohmann::ordered_json& json, const AgentSnapshot::System& value);

/// The agent's wire form: dates as seconds since 1970.
void toJson(nlohmann::ordered_json& json, const AgentSnapshot& value);
void toJson(nlohmann::ordered_json& json, const AgentSnapshot::Host& value);

}  // namespace fernhold

template <>
struct std::hash<fernhold::AgentSnapshot> {
    std::size_t operator()(const fernhold::AgentSnapshot& value) const noexcept;
};
template <>
struct std::hash<fernhold::AgentSnapshot::Host> {
    std::size_t operator()(const fernhold::AgentSnapshot::Host& value) const noexcept;
};
template <>
struct std::hash<fernhold::AgentSnapshot::Memory> {
    std::size_t operator()(const fernhold::AgentSnapshot::Memory& value) const noexcept;
};
template <>
struct std::hash<fernhold::AgentSnapshot::Disk> {
    std::size_t operator()(const fernhold::AgentSnapshot::Disk& value) const noexcept;
};
template <>
struct std::hash<fernhold::AgentSnapshot::System> {
    std::size_t operator()(const fernhold::AgentSnapshot::System& value) const noexcept;
};
