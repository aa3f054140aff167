/*
 * Reads a firewall from JSON and hashes it. Both jobs work from the outside in: the reader of the
 * firewall reaches those of its rules and attachments through getArray, and an attachment reaches
 * its server or selector through getOptional. The hashes take in the same fields that the
 * defaulted comparisons use, so a new field belongs in the struct, its reader and its hash.
 */
#include "fernhold/models/Firewall.h"

#include "fernhold/support/JsonReader.h"

namespace fernhold {

// The address lists count in their order: the same addresses arranged differently make an unequal
// rule.
std::size_t Firewall::Rule::hashValue() const {
    return hashing::hashFields(direction, protocolName, port, sourceIps, destinationIps,
                               description);
}

std::size_t Firewall::AppliedTo::ServerID::hashValue() const {
    return hashing::hashFields(id);
}

std::size_t Firewall::AppliedTo::Selector::hashValue() const {
    return hashing::hashFields(selector);
}

std::size_t Firewall::AppliedTo::hashValue() const {
    return hashing::hashFields(type, server, labelSelector);
}

// Covers the whole content, not just the id, so two readings of one firewall with different rules
// are unequal values.
std::size_t Firewall::hashValue() const {
    return hashing::hashFields(id, name, created, rules, appliedTo);
}

void fromJson(const JsonReader& reader, Firewall::Rule& value) {
    value.direction = reader.get<std::string>("direction");
    value.protocolName = reader.get<std::string>("protocol");
    // Port and description are the two fields of a rule that may be absent; they stay empty
    // optionals rather than empty strings.
    value.port = reader.getOptional<std::string>("port");
    value.sourceIps = reader.getArray<std::string>("source_ips");
    value.destinationIps = reader.getArray<std::string>("destination_ips");
    value.description = reader.getOptional<std::string>("description");
}

void fromJson(const JsonReader& reader, Firewall::AppliedTo::ServerID& value) {
    value.id = reader.get<std::int64_t>("id");
}

void fromJson(const JsonReader& reader, Firewall::AppliedTo::Selector& value) {
    value.selector = reader.get<std::string>("selector");
}

void fromJson(const JsonReader& reader, Firewall::AppliedTo& value) {
    value.type = reader.get<std::string>("type");
    // Each target is read on its own, whatever the type says, so both, one or neither can be
    // present afterwards.
    value.server = reader.getOptional<Firewall::AppliedTo::ServerID>("server");
    value.labelSelector = reader.getOptional<Firewall::AppliedTo::Selector>("label_selector");
}

void fromJson(const JsonReader& reader, Firewall& value) {
    value.id = reader.get<std::int64_t>("id");
    value.name = reader.get<std::string>("name");
    value.created = reader.get<Instant>("created");
    value.rules = reader.getArray<Firewall::Rule>("rules");
    value.appliedTo = reader.getArray<Firewall::AppliedTo>("applied_to");
}

}  // namespace fernhold
