/*
 * Decodes a server's public network side and hashes it. The outer decoder reads the addresses and
 * firewall references through their own decoders, and each hash covers every field that the
 * matching equality compares, nested records included.
 */
#include "fernhold/models/PublicNet.h"

#include "fernhold/support/JsonReader.h"

namespace fernhold {

std::size_t PublicNet::Address::hashValue() const {
    return hashing::hashFields(id, ip, blocked);
}

std::size_t PublicNet::FirewallRef::hashValue() const {
    return hashing::hashFields(id, status);
}

std::size_t PublicNet::hashValue() const {
    return hashing::hashFields(ipv4, ipv6, floatingIps, firewalls);
}

void fromJson(const JsonReader& reader, PublicNet::Address& value) {
    value.id = reader.getOptional<std::int64_t>("id");
    value.ip = reader.get<std::string>("ip");
    value.blocked = reader.get<bool>("blocked");
}

void fromJson(const JsonReader& reader, PublicNet::FirewallRef& value) {
    value.id = reader.getOptional<std::int64_t>("id");
    value.status = reader.getOptional<std::string>("status");
}

void fromJson(const JsonReader& reader, PublicNet& value) {
    value.ipv4 = reader.getOptional<PublicNet::Address>("ipv4");
    value.ipv6 = reader.getOptional<PublicNet::Address>("ipv6");
    // Absent and empty are different states here and compare unequal, whereas floating_ips is
    // required and has no absent state.
    value.firewalls = reader.getOptionalArray<PublicNet::FirewallRef>("firewalls");
    value.floatingIps = reader.getArray<std::int64_t>("floating_ips");
}

}  // namespace fernhold
