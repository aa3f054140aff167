/*
 * Reads, writes and hashes the Docker part of an agent's snapshot, and judges the condition of
 * single containers. Decoding and encoding both start at Docker and go down through containers to
 * their ports, mounts and health log, each with its own overload. Optional fields keep "not
 * reported" apart from an empty or zero value, and encoding preserves this by leaving out absent
 * ones. The container checks read only stored fields, apart from crashed, which also needs the
 * current time from its caller.
 */
#include "fernhold/agent/Docker.h"

#include "fernhold/support/Hashing.h"
#include "fernhold/support/JsonReader.h"
#include "fernhold/support/JsonWriter.h"
#include "fernhold/support/Saturating.h"

namespace fernhold {

std::int64_t Docker::DiskUsage::total() const {
    // Uses saturatingSum because a plain `+` on signed values is undefined once it overflows. The
    // reclaimable figures are not added: images 5, build cache 3, volumes 2 and containers 1 give
    // 11, whatever the reclaimable values are.
    return saturatingSum({images, buildCache, volumes, containers});
}

std::int64_t Docker::DiskUsage::reclaimable() const {
    // Three terms against the four of total(), as the record has no reclaimable figure for
    // containers.
    return saturatingSum({imagesReclaimable, buildCacheReclaimable, volumesReclaimable});
}

bool Docker::Container::isRunning() const {
    return state == "running";
}

bool Docker::Container::isUnhealthy() const {
    // A container without a health value is not unhealthy, and neither is one with any other
    // health text; the match is exact and case-sensitive.
    return health.has_value() && *health == "unhealthy";
}

bool Docker::Container::isRestartLoop() const {
    // The count matters on its own because a looping container may be "running" at the moment of
    // the reading. Two restarts in the hour are still accepted, three are not.
    return state == "restarting" || restartsLastHour > 2;
}

// Tells whether the container ended by itself a short while ago. Each test rules out one case: it
// has not ended, its exit code is one listed in stopSignals, its end time is unknown, or it ended
// too long ago. The exempt exit codes come from that set alone; no code is treated specially here.
bool Docker::Container::crashed(TimeInterval within, Instant now) const {
    if (state != "exited" && state != "dead") {
        return false;
    }
    if (stopSignals.contains(exitCode)) {
        return false;
    }
    // Without an end time the age cannot be judged, so the container is not reported.
    if (!finishedAt) {
        return false;
    }
    // The window is open at its far end: with 3600 seconds, an end 3599 seconds ago counts and one
    // exactly 3600 seconds ago does not.
    return secondsBetween(*finishedAt, now) < within.count();
}

// ---- decoding ----

void fromJson(const JsonReader& reader, Docker& value) {
    // Every member below may be missing, so no required read insists on an object; this line does.
    reader.expectObject();
    value.error = reader.getOptional<std::string>("error");
    // A missing list and an empty one both become an empty vector here, and toJson then writes []
    // for either.
    value.containers = reader.getOptionalArray<Docker::Container>("containers")
                           .value_or(std::vector<Docker::Container>{});
    value.volumes =
        reader.getOptionalArray<Docker::Volume>("volumes").value_or(std::vector<Docker::Volume>{});
    value.volumesTime = reader.getOptional<Instant>("volumesTime");
    // The one lenient member: disk usage that does not read is left out.
    value.disk.reset();
    try {
        // DiskUsage requires all seven of its numbers, so a single missing or malformed one drops
        // the whole record, not just that figure. Only DecodingError is caught; other exceptions
        // pass through.
        value.disk = reader.getOptional<Docker::DiskUsage>("disk");
    } catch (const DecodingError&) {
        value.disk.reset();
    }
}

void fromJson(const JsonReader& reader, Docker::DiskUsage& value) {
    value.images = reader.get<std::int64_t>("images");
    value.imagesReclaimable = reader.get<std::int64_t>("imagesReclaimable");
    value.buildCache = reader.get<std::int64_t>("buildCache");
    value.buildCacheReclaimable = reader.get<std::int64_t>("buildCacheReclaimable");
    value.volumes = reader.get<std::int64_t>("volumes");
    value.volumesReclaimable = reader.get<std::int64_t>("volumesReclaimable");
    value.containers = reader.get<std::int64_t>("containers");
}

void fromJson(const JsonReader& reader, Docker::Volume& value) {
    value.name = reader.get<std::string>("name");
    value.size = reader.get<std::int64_t>("size");
    value.containers = reader.get<std::int64_t>("containers");
}

void fromJson(const JsonReader& reader, Docker::Container& value) {
    value.id = reader.get<std::string>("id");
    value.name = reader.get<std::string>("name");
    value.image = reader.get<std::string>("image");
    value.project = reader.getOptional<std::string>("project");
    value.state = reader.get<std::string>("state");
    value.health = reader.getOptional<std::string>("health");
    // Required in every state, so even a container that is still running must come with an exit
    // code.
    value.exitCode = reader.get<std::int64_t>("exitCode");
    value.startedAt = reader.getOptional<Instant>("startedAt");
    value.finishedAt = reader.getOptional<Instant>("finishedAt");
    value.restartCount = reader.get<std::int64_t>("restartCount");
    value.restartsLastHour = reader.get<std::int64_t>("restartsLastHour");
    value.cpu = reader.getOptional<double>("cpu");
    value.memory = reader.getOptional<std::int64_t>("memory");
    value.memoryLimit = reader.getOptional<std::int64_t>("memoryLimit");
    // Left optional, unlike the lists in Docker itself: absent means the agent did not report
    // ports, empty means the container has none. Mounts and networks follow the same rule.
    value.ports = reader.getOptionalArray<Docker::Container::Port>("ports");
    value.mounts = reader.getOptionalArray<Docker::Container::Mount>("mounts");
    value.networks = reader.getOptionalArray<std::string>("networks");
    value.createdAt = reader.getOptional<Instant>("createdAt");
    value.healthLog = reader.getOptional<Docker::Container::HealthLog>("healthLog");
}

void fromJson(const JsonReader& reader, Docker::Container::Port& value) {
    // The JSON keys "private" and "public" are C++ keywords, hence the different field names.
    value.privatePort = reader.get<std::int64_t>("private");
    value.publicPort = reader.getOptional<std::int64_t>("public");
    value.type = reader.get<std::string>("type");
    value.ip = reader.getOptional<std::string>("ip");
}

void fromJson(const JsonReader& reader, Docker::Container::Mount& value) {
    value.type = reader.get<std::string>("type");
    value.name = reader.getOptional<std::string>("name");
    value.source = reader.getOptional<std::string>("source");
    value.destination = reader.get<std::string>("destination");
    // Three states: read-only, writable, or not reported.
    value.readOnly = reader.getOptional<bool>("readOnly");
}

void fromJson(const JsonReader& reader, Docker::Container::HealthLog& value) {
    value.exitCode = reader.get<std::int64_t>("exitCode");
    value.output = reader.get<std::string>("output");
    value.time = reader.getOptional<Instant>("time");
}

// ---- encoding ----

void toJson(nlohmann::ordered_json& json, const Docker& value, DateStrategy dates) {
    json = nlohmann::ordered_json::object();
    if (value.error) {
        json["error"] = *value.error;
    }
    // The reference has to be finished with before "volumes" is added, since a new member can move
    // the existing ones in ordered_json's vector. The same goes for `volumes` and the members
    // after it.
    auto& containers = json["containers"] = nlohmann::ordered_json::array();
    for (const auto& container : value.containers) {
        // emplace_back appends a null and returns a reference to it, which the overload then turns
        // into an object in place. The date form is passed on so that nested dates match the outer
        // ones.
        toJson(containers.emplace_back(), container, dates);
    }
    auto& volumes = json["volumes"] = nlohmann::ordered_json::array();
    for (const auto& volume : value.volumes) {
        toJson(volumes.emplace_back(), volume);
    }
    if (value.volumesTime) {
        json["volumesTime"] = encodeDate(*value.volumesTime, dates);
    }
    if (value.disk) {
        toJson(json["disk"], *value.disk);
    }
}

void toJson(nlohmann::ordered_json& json, const Docker::DiskUsage& value) {
    json = nlohmann::ordered_json{
        {"images", value.images},         {"imagesReclaimable", value.imagesReclaimable},
        {"buildCache", value.buildCache}, {"buildCacheReclaimable", value.buildCacheReclaimable},
        {"volumes", value.volumes},       {"volumesReclaimable", value.volumesReclaimable},
        {"containers", value.containers}};
}

void toJson(nlohmann::ordered_json& json, const Docker::Volume& value) {
    json = nlohmann::ordered_json{
        {"name", value.name}, {"size", value.size}, {"containers", value.containers}};
}

void toJson(nlohmann::ordered_json& json, const Docker::Container& value, DateStrategy dates) {
    json = nlohmann::ordered_json::object();
    json["id"] = value.id;
    json["name"] = value.name;
    json["image"] = value.image;
    if (value.project) {
        json["project"] = *value.project;
    }
    json["state"] = value.state;
    if (value.health) {
        json["health"] = *value.health;
    }
    json["exitCode"] = value.exitCode;
    if (value.startedAt) {
        json["startedAt"] = encodeDate(*value.startedAt, dates);
    }
    if (value.finishedAt) {
        json["finishedAt"] = encodeDate(*value.finishedAt, dates);
    }
    json["restartCount"] = value.restartCount;
    json["restartsLastHour"] = value.restartsLastHour;
    // Tests presence, not value, so a measured 0 is still written.
    if (value.cpu) {
        json["cpu"] = *value.cpu;
    }
    if (value.memory) {
        json["memory"] = *value.memory;
    }
    if (value.memoryLimit) {
        json["memoryLimit"] = *value.memoryLimit;
    }
    // A present but empty list is written as [], an absent one gets no key, so the difference
    // survives writing and reading back.
    if (value.ports) {
        auto& ports = json["ports"] = nlohmann::ordered_json::array();
        for (const auto& port : *value.ports) {
            toJson(ports.emplace_back(), port);
        }
    }
    if (value.mounts) {
        auto& mounts = json["mounts"] = nlohmann::ordered_json::array();
        for (const auto& mount : *value.mounts) {
            toJson(mounts.emplace_back(), mount);
        }
    }
    if (value.networks) {
        // A vector of strings converts to a JSON array directly; ports and mounts need the loop
        // because each element goes through its own overload.
        json["networks"] = *value.networks;
    }
    if (value.createdAt) {
        json["createdAt"] = encodeDate(*value.createdAt, dates);
    }
    if (value.healthLog) {
        toJson(json["healthLog"], *value.healthLog, dates);
    }
}

void toJson(nlohmann::ordered_json& json, const Docker::Container::Port& value) {
    json = nlohmann::ordered_json::object();
    json["private"] = value.privatePort;
    if (value.publicPort) {
        json["public"] = *value.publicPort;
    }
    json["type"] = value.type;
    if (value.ip) {
        json["ip"] = *value.ip;
    }
}

void toJson(nlohmann::ordered_json& json, const Docker::Container::Mount& value) {
    json = nlohmann::ordered_json::object();
    json["type"] = value.type;
    if (value.name) {
        json["name"] = *value.name;
    }
    if (value.source) {
        json["source"] = *value.source;
    }
    json["destination"] = value.destination;
    // This asks whether the optional holds a value, not whether it is true, so a known false is
    // written as well.
    if (value.readOnly) {
        json["readOnly"] = *value.readOnly;
    }
}

void toJson(nlohmann::ordered_json& json, const Docker::Container::HealthLog& value,
            DateStrategy dates) {
    json = nlohmann::ordered_json::object();
    json["exitCode"] = value.exitCode;
    json["output"] = value.output;
    if (value.time) {
        json["time"] = encodeDate(*value.time, dates);
    }
}

// These short forms exist only for the types that hold dates, directly or further down; ports,
// mounts, volumes and disk usage need no date form.
void toJson(nlohmann::ordered_json& json, const Docker& value) {
    toJson(json, value, DateStrategy::secondsSince1970);
}
void toJson(nlohmann::ordered_json& json, const Docker::Container& value) {
    toJson(json, value, DateStrategy::secondsSince1970);
}
void toJson(nlohmann::ordered_json& json, const Docker::Container::HealthLog& value) {
    toJson(json, value, DateStrategy::secondsSince1970);
}

}  // namespace fernhold

using fernhold::hashing::hashFields;

std::size_t std::hash<fernhold::Docker>::operator()(const fernhold::Docker& v) const noexcept {
    return hashFields(v.error, v.containers, v.volumes, v.volumesTime, v.disk);
}

std::size_t std::hash<fernhold::Docker::DiskUsage>::operator()(
    const fernhold::Docker::DiskUsage& v) const noexcept {
    return hashFields(v.images, v.imagesReclaimable, v.buildCache, v.buildCacheReclaimable,
                      v.volumes, v.volumesReclaimable, v.containers);
}

std::size_t std::hash<fernhold::Docker::Volume>::operator()(
    const fernhold::Docker::Volume& v) const noexcept {
    return hashFields(v.name, v.size, v.containers);
}

std::size_t std::hash<fernhold::Docker::Container>::operator()(
    const fernhold::Docker::Container& v) const noexcept {
    // Includes readings such as cpu and memory, so the hash of one container can change with each
    // snapshot. To follow a container over time, use its id as the key.
    return hashFields(v.id, v.name, v.image, v.project, v.state, v.health, v.exitCode, v.startedAt,
                      v.finishedAt, v.restartCount, v.restartsLastHour, v.cpu, v.memory,
                      v.memoryLimit, v.ports, v.mounts, v.networks, v.createdAt, v.healthLog);
}

std::size_t std::hash<fernhold::Docker::Container::Port>::operator()(
    const fernhold::Docker::Container::Port& v) const noexcept {
    // The ip takes part, so the same port published on an IPv4 and an IPv6 address makes two
    // different values.
    return hashFields(v.privatePort, v.publicPort, v.type, v.ip);
}

std::size_t std::hash<fernhold::Docker::Container::Mount>::operator()(
    const fernhold::Docker::Container::Mount& v) const noexcept {
    return hashFields(v.type, v.name, v.source, v.destination, v.readOnly);
}

std::size_t std::hash<fernhold::Docker::Container::HealthLog>::operator()(
    const fernhold::Docker::Container::HealthLog& v) const noexcept {
    return hashFields(v.exitCode, v.output, v.time);
}
