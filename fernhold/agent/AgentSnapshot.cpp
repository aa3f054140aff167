/*
 * Turns an agent's reading of a server into an AgentSnapshot and back, and derives usage shares
 * and a version test from it. Decoding starts at the snapshot and gives each nested record its own
 * overload; encoding goes the same way and passes one date form down to the nested records that
 * hold dates. Sizes and read-only flags are stored as sent. The shares are therefore worked out on
 * request with guards against odd counts, and a caller who wants the flags cleared for older
 * agents has to call normalized, which rests on compareVersionTexts.
 */
#include "fernhold/agent/AgentSnapshot.h"

#include <algorithm>
#include <limits>

#include "fernhold/support/Hashing.h"
#include "fernhold/support/JsonReader.h"
#include "fernhold/support/JsonWriter.h"
#include "fernhold/support/Saturating.h"

namespace fernhold {

namespace {

// A plain range test does not depend on the locale, and a char with a negative value is simply no
// digit, whereas std::isdigit must not be given such a value.
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

/// The end of the run of digits that starts at `start`.
std::size_t digitRunEnd(std::string_view text, std::size_t start) {
    // The result is one past the last digit, or `start` itself when no digit stands there: in
    // "0.1.10", starting at 4 gives 6.
    std::size_t end = start;
    while (end < text.size() && isDigit(text[end])) {
        ++end;
    }
    return end;
}

/// Two runs of digits by numeric value, without reading them into a number of limited size.
std::weak_ordering compareDigitRuns(std::string_view lhs, std::string_view rhs) {
    // A run of zeros alone becomes empty, so "0" and "000" are equivalent and lie below any run
    // with a significant digit.
    auto significant = [](std::string_view run) {
        std::size_t first = run.find_first_not_of('0');
        return first == std::string_view::npos ? std::string_view{} : run.substr(first);
    };
    std::string_view a = significant(lhs);
    std::string_view b = significant(rhs);
    // With leading zeros gone, the longer run is the larger number: "10" is above "9" by length
    // alone.
    if (a.size() != b.size()) {
        return a.size() < b.size() ? std::weak_ordering::less : std::weak_ordering::greater;
    }
    // At equal length, the text order of digits is also their numeric order.
    int order = a.compare(b);
    if (order != 0) {
        return order < 0 ? std::weak_ordering::less : std::weak_ordering::greater;
    }
    return std::weak_ordering::equivalent;
}

}  // namespace

// Walks both texts with a cursor each and returns at the first difference. The cursors can drift
// apart, because equal numbers may differ in length: after the first run of "01.2" and "1.2", i is
// 2 and j is 1. For "0.1.10" against "0.1.9" all is equal up to position 4, where the runs 10 and
// 9 decide.
std::weak_ordering compareVersionTexts(std::string_view lhs, std::string_view rhs) {
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < lhs.size() && j < rhs.size()) {
        if (isDigit(lhs[i]) && isDigit(rhs[j])) {
            std::size_t lhsEnd = digitRunEnd(lhs, i);
            std::size_t rhsEnd = digitRunEnd(rhs, j);
            auto order = compareDigitRuns(lhs.substr(i, lhsEnd - i), rhs.substr(j, rhsEnd - j));
            if (order != 0) {
                return order;
            }
            // Both runs are skipped whole; stepping by one digit would compare the rest of a
            // number as if it were a number of its own.
            i = lhsEnd;
            j = rhsEnd;
            continue;
        }
        // char may be signed, and then bytes above 127 would sort below ASCII; the cast gives the
        // order by byte value. A digit facing a non-digit is also decided here, so '1' (49) is
        // above '.' (46).
        auto a = static_cast<unsigned char>(lhs[i]);
        auto b = static_cast<unsigned char>(rhs[j]);
        if (a != b) {
            return a < b ? std::weak_ordering::less : std::weak_ordering::greater;
        }
        ++i;
        ++j;
    }
    // The loop ends once either text is used up. Nothing is trimmed or padded, so "1.0" is above
    // "1".
    bool lhsDone = i >= lhs.size();
    bool rhsDone = j >= rhs.size();
    if (lhsDone && rhsDone) {
        return std::weak_ordering::equivalent;
    }
    return lhsDone ? std::weak_ordering::less : std::weak_ordering::greater;
}

std::int64_t AgentSnapshot::Memory::used() const {
    return nonNegativeDifference(total, available);
}

double AgentSnapshot::Memory::usedFraction() const {
    // Covers a zero total, which would divide by zero, and a negative one. The result has no upper
    // cap: a total of 100 with -50 available gives 1.5.
    if (total < 1) {
        return 0;
    }
    // Both sides are converted before dividing, since integer division would drop the fraction.
    return static_cast<double>(used()) / static_cast<double>(total);
}

std::int64_t AgentSnapshot::Memory::swapUsed() const {
    return nonNegativeDifference(swapTotal, swapFree);
}

double AgentSnapshot::Memory::swapFraction() const {
    if (swapTotal < 1) {
        return 0;
    }
    return static_cast<double>(swapUsed()) / static_cast<double>(swapTotal);
}

double AgentSnapshot::Disk::usedFraction() const {
    std::int64_t sum = 0;
    // The builtin reports overflow instead of running into the undefined behaviour of a signed
    // `+`. In the normal case, 60 used and 20 available give 0.75, even if total is 100.
    if (__builtin_add_overflow(used, available, &sum)) {
        // The true sum lies beyond a limit: above it it is certainly 1 or more and a double holds
        // it closely enough; below it it is negative.
        if (used < 0) {
            // A sum can only overflow when both operands have the same sign, so the sign of `used`
            // alone tells which limit was passed.
            return 0;
        }
        // Added as doubles, the sum stays in range: both values at the 64-bit maximum give 0.5.
        return static_cast<double>(used) /
               (static_cast<double>(used) + static_cast<double>(available));
    }
    if (sum < 1) {
        return 0;
    }
    return static_cast<double>(used) / static_cast<double>(sum);
}

double AgentSnapshot::Disk::inodesFraction() const {
    // A total of 0 does occur: Btrfs, for one, has no fixed number of inodes and reports none.
    if (inodesTotal < 1) {
        return 0;
    }
    return static_cast<double>(inodesUsed) / static_cast<double>(inodesTotal);
}

bool AgentSnapshot::reportsReadOnly() const {
    // A suffix only lengthens the text, so "0.1.1-rc" counts as reporting, while an empty version
    // does not.
    return compareVersionTexts(version, readOnlyVersion) >= 0;
}

AgentSnapshot AgentSnapshot::normalized() const {
    // Works on a copy, so the flags as the agent sent them stay available in this object.
    AgentSnapshot copy = *this;
    if (!reportsReadOnly()) {
        for (auto& disk : copy.disks) {
            disk.readOnly = false;
        }
    }
    return copy;
}

// ---- decoding ----

void fromJson(const JsonReader& reader, AgentSnapshot& value) {
    // The fields are assigned one after another, so a read that fails midway leaves `value` partly
    // filled. Only "docker" may be missing at this level.
    value.version = reader.get<std::string>("version");
    value.time = reader.get<Instant>("time");
    value.host = reader.get<AgentSnapshot::Host>("host");
    value.memory = reader.get<AgentSnapshot::Memory>("memory");
    value.disks = reader.getArray<AgentSnapshot::Disk>("disks");
    value.system = reader.get<AgentSnapshot::System>("system");
    value.docker = reader.getOptional<Docker>("docker");
}

void fromJson(const JsonReader& reader, AgentSnapshot::Host& value) {
    value.hostname = reader.get<std::string>("hostname");
    value.os = reader.get<std::string>("os");
    value.kernel = reader.get<std::string>("kernel");
    value.arch = reader.get<std::string>("arch");
    value.serverID = reader.getOptional<std::int64_t>("serverID");
    value.bootTime = reader.get<Instant>("bootTime");
    value.cores = reader.get<std::int64_t>("cores");
    // The number of entries is not checked, so code that indexes `load` must look at its size
    // first.
    value.load = reader.getArray<double>("load");
}

void fromJson(const JsonReader& reader, AgentSnapshot::Memory& value) {
    value.total = reader.get<std::int64_t>("total");
    value.available = reader.get<std::int64_t>("available");
    value.swapTotal = reader.get<std::int64_t>("swapTotal");
    value.swapFree = reader.get<std::int64_t>("swapFree");
}

void fromJson(const JsonReader& reader, AgentSnapshot::Disk& value) {
    value.mount = reader.get<std::string>("mount");
    value.device = reader.get<std::string>("device");
    value.fs = reader.get<std::string>("fs");
    value.total = reader.get<std::int64_t>("total");
    value.used = reader.get<std::int64_t>("used");
    value.available = reader.get<std::int64_t>("available");
    value.inodesTotal = reader.get<std::int64_t>("inodesTotal");
    value.inodesUsed = reader.get<std::int64_t>("inodesUsed");
    value.readOnly = reader.get<bool>("readOnly");
}

void fromJson(const JsonReader& reader, AgentSnapshot::System& value) {
    value.rebootRequired = reader.get<bool>("rebootRequired");
    value.failedUnits = reader.getArray<std::string>("failedUnits");
}

// ---- encoding ----

void toJson(nlohmann::ordered_json& json, const AgentSnapshot& value, DateStrategy dates) {
    json = nlohmann::ordered_json::object();
    json["version"] = value.version;
    json["time"] = encodeDate(value.time, dates);
    toJson(json["host"], value.host, dates);
    toJson(json["memory"], value.memory);
    // This reference is good only until "system" is added below, because ordered_json holds its
    // members in a vector that may then reallocate.
    auto& disks = json["disks"] = nlohmann::ordered_json::array();
    for (const auto& disk : value.disks) {
        toJson(disks.emplace_back(), disk);
    }
    toJson(json["system"], value.system);
    // Without a value the key is left out rather than written as null, and the optional read in
    // fromJson gives an empty optional again.
    if (value.docker) {
        toJson(json["docker"], *value.docker, dates);
    }
}

void toJson(nlohmann::ordered_json& json, const AgentSnapshot::Host& value, DateStrategy dates) {
    json = nlohmann::ordered_json::object();
    json["hostname"] = value.hostname;
    json["os"] = value.os;
    json["kernel"] = value.kernel;
    json["arch"] = value.arch;
    if (value.serverID) {
        json["serverID"] = *value.serverID;
    }
    json["bootTime"] = encodeDate(value.bootTime, dates);
    json["cores"] = value.cores;
    json["load"] = value.load;
}

void toJson(nlohmann::ordered_json& json, const AgentSnapshot::Memory& value) {
    // A braced list made up solely of pairs that start with a string becomes a JSON object. An
    // entry of another shape would turn the whole value into an array.
    json = nlohmann::ordered_json{{"total", value.total},
                                  {"available", value.available},
                                  {"swapTotal", value.swapTotal},
                                  {"swapFree", value.swapFree}};
}

void toJson(nlohmann::ordered_json& json, const AgentSnapshot::Disk& value) {
    json = nlohmann::ordered_json{{"mount", value.mount},
                                  {"device", value.device},
                                  {"fs", value.fs},
                                  {"total", value.total},
                                  {"used", value.used},
                                  {"available", value.available},
                                  {"inodesTotal", value.inodesTotal},
                                  {"inodesUsed", value.inodesUsed},
                                  {"readOnly", value.readOnly}};
}

void toJson(nlohmann::ordered_json& json, const AgentSnapshot::System& value) {
    json = nlohmann::ordered_json::object();
    json["rebootRequired"] = value.rebootRequired;
    json["failedUnits"] = value.failedUnits;
}

void toJson(nlohmann::ordered_json& json, const AgentSnapshot& value) {
    toJson(json, value, DateStrategy::secondsSince1970);
}
void toJson(nlohmann::ordered_json& json, const AgentSnapshot::Host& value) {
    toJson(json, value, DateStrategy::secondsSince1970);
}

}  // namespace fernhold

using fernhold::hashing::hashFields;

std::size_t std::hash<fernhold::AgentSnapshot>::operator()(
    const fernhold::AgentSnapshot& v) const noexcept {
    return hashFields(v.version, v.time, v.host, v.memory, v.disks, v.system, v.docker);
}

std::size_t std::hash<fernhold::AgentSnapshot::Host>::operator()(
    const fernhold::AgentSnapshot::Host& v) const noexcept {
    return hashFields(v.hostname, v.os, v.kernel, v.arch, v.serverID, v.bootTime, v.cores, v.load);
}

std::size_t std::hash<fernhold::AgentSnapshot::Memory>::operator()(
    const fernhold::AgentSnapshot::Memory& v) const noexcept {
    return hashFields(v.total, v.available, v.swapTotal, v.swapFree);
}

std::size_t std::hash<fernhold::AgentSnapshot::Disk>::operator()(
    const fernhold::AgentSnapshot::Disk& v) const noexcept {
    // Takes in all fields, not just the device that id() returns, so two readings of one disk can
    // hash differently once its usage has moved.
    return hashFields(v.mount, v.device, v.fs, v.total, v.used, v.available, v.inodesTotal,
                      v.inodesUsed, v.readOnly);
}

std::size_t std::hash<fernhold::AgentSnapshot::System>::operator()(
    const fernhold::AgentSnapshot::System& v) const noexcept {
    return hashFields(v.rebootRequired, v.failedUnits);
}
