#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fernhold/support/Hashing.h"
#include "fernhold/support/JsonFwd.h"

namespace fernhold {

/// A server's public network side: its addresses, floating IPs and firewalls.
struct PublicNet {
    /// One public address (or IPv6 network, as the provider gives it).
    struct Address {
        std::optional<std::int64_t> id;
        std::string ip;
        bool blocked = false;

        friend bool operator==(const Address&, const Address&) = default;
        std::size_t hashValue() const;
    };

    /// A firewall applied to the server.
    struct FirewallRef {
        std::optional<std::int64_t> id;
        std::optional<std::string> status;  ///< the firewall's state on this server, as sent

        friend bool operator==(const FirewallRef&, const FirewallRef&) = default;
        std::size_t hashValue() const;
    };

    std::optional<Address> ipv4;
    std::optional<Address> ipv6;
    std::vector<std::int64_t> floatingIps;  ///< numbers of the assigned floating IPs
    std::optional<std::vector<FirewallRef>> firewalls;

    friend bool operator==(const PublicNet&, const PublicNet&) = default;
    std::size_t hashValue() const;
};

void fromJson(const JsonReader& reader, PublicNet::Address& value);
void fromJson(const JsonReader& reader, PublicNet::FirewallRef& value);
void fromJson(const JsonReader& reader, PublicNet& value);

}  // namespace fernhold

FERNHOLD_HASH_BY_MEMBER(fernhold::PublicNet::Address);
FERNHOLD_HASH_BY_MEMBER(fernhold::PublicNet::FirewallRef);
FERNHOLD_HASH_BY_MEMBER(fernhold::PublicNet);
