#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fernhold/support/Hashing.h"
#include "fernhold/support/Instant.h"
#include "fernhold/support/JsonFwd.h"

namespace fernhold {

/// A cloud firewall with its rules and where it is applied; its identity is id.
struct Firewall {
    /// One rule; the protocol comes from the key "protocol".
    struct Rule {
        std::string direction;     ///< as sent
        std::string protocolName;  ///< as sent
        std::optional<std::string> port;
        std::vector<std::string> sourceIps;
        std::vector<std::string> destinationIps;
        std::optional<std::string> description;

        friend bool operator==(const Rule&, const Rule&) = default;
        std::size_t hashValue() const;
    };

    /// One attachment: to one server, or to the servers matching a label selector. Whether the
    /// type agrees with what is present is not checked.
    struct AppliedTo {
        struct ServerID {
            std::int64_t id = 0;

            friend bool operator==(const ServerID&, const ServerID&) = default;
            std::size_t hashValue() const;
        };

        struct Selector {
            std::string selector;

            friend bool operator==(const Selector&, const Selector&) = default;
            std::size_t hashValue() const;
        };

        std::string type;  ///< as sent
        std::optional<ServerID> server;
        std::optional<Selector> labelSelector;

        friend bool operator==(const AppliedTo&, const AppliedTo&) = default;
        std::size_t hashValue() const;
    };

    std::int64_t id = 0;
    std::string name;
    Instant created{};
    std::vector<Rule> rules;
    std::vector<AppliedTo> appliedTo;

    friend bool operator==(const Firewall&, const Firewall&) = default;
    std::size_t hashValue() const;
};

void fromJson(const JsonReader& reader, Firewall::Rule& value);
void fromJson(const JsonReader& reader, Firewall::AppliedTo::ServerID& value);
void fromJson(const JsonReader& reader, Firewall::AppliedTo::Selector& value);
void fromJson(const JsonReader& reader, Firewall::AppliedTo& value);
void fromJson(const JsonReader& reader, Firewall& value);

}  // namespace fernhold

FERNHOLD_HASH_BY_MEMBER(fernhold::Firewall::Rule);
FERNHOLD_HASH_BY_MEMBER(fernhold::Firewall::AppliedTo::ServerID);
FERNHOLD_HASH_BY_MEMBER(fernhold::Firewall::AppliedTo::Selector);
FERNHOLD_HASH_BY_MEMBER(fernhold::Firewall::AppliedTo);
FERNHOLD_HASH_BY_MEMBER(fernhold::Firewall);
