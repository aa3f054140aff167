#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "fernhold/models/Location.h"
#include "fernhold/models/PublicNet.h"
#include "fernhold/models/ServerStatus.h"
#include "fernhold/models/ServerType.h"
#include "fernhold/support/Hashing.h"
#include "fernhold/support/Instant.h"
#include "fernhold/support/JsonFwd.h"

namespace fernhold {

/// One cloud server; its identity is id.
struct Server {
    /// One attachment to a private network.
    struct PrivateAddress {
        std::int64_t network = 0;
        std::string ip;

        friend bool operator==(const PrivateAddress&, const PrivateAddress&) = default;
        std::size_t hashValue() const;
    };

    /// Delete and rebuild protection. `delete` is a keyword, so that flag is `delete_`.
    struct Protection {
        bool delete_ = false;
        bool rebuild = false;

        friend bool operator==(const Protection&, const Protection&) = default;
        std::size_t hashValue() const;
    };

    std::int64_t id = 0;
    std::string name;
    ServerStatus status = ServerStatus::unknown;
    Instant created{};
    PublicNet publicNet;
    ServerType serverType;
    Location location;
    std::optional<std::string> backupWindow;      ///< present exactly when backups are on
    std::optional<std::int64_t> outgoingTraffic;  ///< bytes this billing period
    std::optional<std::int64_t> ingoingTraffic;   ///< bytes this billing period
    std::optional<std::int64_t> includedTraffic;  ///< bytes included in the price
    Protection protection;
    std::map<std::string, std::string> labels;
    std::optional<std::vector<std::int64_t>> volumes;  ///< attached volume numbers
    bool locked = false;
    double primaryDiskSize = 0;  ///< gigabytes
    std::optional<std::vector<PrivateAddress>> privateNet;

    /// Outgoing over included traffic, unclamped; absent unless both are present and the
    /// included traffic is above 0.
    std::optional<double> trafficFraction() const;
    /// True exactly when a backup window is present.
    bool backupsEnabled() const { return backupWindow.has_value(); }

    friend bool operator==(const Server&, const Server&) = default;
    std::size_t hashValue() const;
};

void fromJson(const JsonReader& reader, Server::PrivateAddress& value);
void fromJson(const JsonReader& reader, Server::Protection& value);
void fromJson(const JsonReader& reader, Server& value);

}  // namespace fernhold

FERNHOLD_HASH_BY_MEMBER(fernhold::Server::PrivateAddress);
FERNHOLD_HASH_BY_MEMBER(fernhold::Server::Protection);
FERNHOLD_HASH_BY_MEMBER(fernhold::Server);
