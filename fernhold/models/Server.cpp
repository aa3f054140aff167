/*
 * Decodes a server record from JSON, hashes it and works out its traffic share. The main decoder
 * fills the nested records, such as the public network side and the protection flags, through
 * their own decoders. Optional members can stay absent instead of becoming zero or empty, and
 * trafficFraction() and backupsEnabled() rely on that difference.
 */
#include "fernhold/models/Server.h"

#include "fernhold/support/JsonReader.h"

namespace fernhold {

// The presence tests come first, so the last test dereferences only a value that exists; it also
// rules out division by zero. Outgoing 30 over included 20 gives 1.5.
std::optional<double> Server::trafficFraction() const {
    if (!outgoingTraffic || !includedTraffic || *includedTraffic <= 0) {
        return std::nullopt;
    }
    return static_cast<double>(*outgoingTraffic) / static_cast<double>(*includedTraffic);
}

std::size_t Server::PrivateAddress::hashValue() const {
    return hashing::hashFields(network, ip);
}

std::size_t Server::Protection::hashValue() const {
    return hashing::hashFields(delete_, rebuild);
}

std::size_t Server::hashValue() const {
    // One name for every field, in declaration order: a field added to the record and not named
    // here stops the build, so the hash cannot leave one out.
    const auto& [id, name, status, created, publicNet, serverType, location, backupWindow,
                 outgoingTraffic, ingoingTraffic, includedTraffic, protection, labels, volumes,
                 locked, primaryDiskSize, privateNet] = *this;
    // The bindings follow position, not name, so their order must match the members. A name added
    // above must be added to this call too.
    return hashing::hashFields(id, name, status, created, publicNet, serverType, location,
                               backupWindow, outgoingTraffic, ingoingTraffic, includedTraffic,
                               protection, labels, volumes, locked, primaryDiskSize, privateNet);
}

void fromJson(const JsonReader& reader, Server::PrivateAddress& value) {
    value.network = reader.get<std::int64_t>("network");
    value.ip = reader.get<std::string>("ip");
}

void fromJson(const JsonReader& reader, Server::Protection& value) {
    value.delete_ = reader.get<bool>("delete");
    value.rebuild = reader.get<bool>("rebuild");
}

void fromJson(const JsonReader& reader, Server& value) {
    value.id = reader.get<std::int64_t>("id");
    value.name = reader.get<std::string>("name");
    // A status text not known here becomes ServerStatus::unknown in that type's decoder, so a new
    // status does not fail the whole server.
    value.status = reader.get<ServerStatus>("status");
    value.created = reader.get<Instant>("created");
    value.location = reader.get<Location>("location");
    value.protection = reader.get<Server::Protection>("protection");
    value.labels = reader.getMap<std::string>("labels");
    value.volumes = reader.getOptionalArray<std::int64_t>("volumes");
    value.locked = reader.get<bool>("locked");
    value.publicNet = reader.get<PublicNet>("public_net");
    value.serverType = reader.get<ServerType>("server_type");
    // Presence alone means backups are on; the text is not examined, so even an empty one would
    // count.
    value.backupWindow = reader.getOptional<std::string>("backup_window");
    value.outgoingTraffic = reader.getOptional<std::int64_t>("outgoing_traffic");
    value.ingoingTraffic = reader.getOptional<std::int64_t>("ingoing_traffic");
    value.includedTraffic = reader.getOptional<std::int64_t>("included_traffic");
    value.primaryDiskSize = reader.get<double>("primary_disk_size");
    value.privateNet = reader.getOptionalArray<Server::PrivateAddress>("private_net");
}

}  // namespace fernhold
