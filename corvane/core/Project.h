#pragma once

#include <QUuid>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "corvane/core/ProjectColor.h"
#include "corvane/core/ServerEnvironment.h"
#include "fernhold/client/TokenAccess.h"
#include "fernhold/support/Decimal.h"
#include "fernhold/support/Instant.h"
#include "fernhold/support/JsonFwd.h"

namespace corvane {

/// A UUID as stored and used as an account: upper case, without braces.
std::string uuidText(const QUuid& id);
/// Reads the 36-character UUID form (either case, no braces).
std::optional<QUuid> parseUuid(std::string_view text);

/// The key of one server of one project in every per-server map and keyring account: the
/// project's upper-case UUID text, ":" and the server's number in decimal.
std::string serverKey(const QUuid& project, std::int64_t serverID);
/// The server number of a key that belongs to the project: the rest after the project's prefix,
/// when it is a decimal 64-bit number with an optional sign. None for other projects' keys, a key
/// that is only the prefix and a rest that is not such a number.
std::optional<std::int64_t> serverNumber(std::string_view key, const QUuid& project);

/// One project at the provider, watched with one API token (kept in the keyring under the
/// project's identity, never here).
struct Project {
    QUuid id;
    std::string name;
    fernhold::Instant addedAt{};
    /// Legacy per-project environment; the monitor moves it to per-server choices.
    ServerEnvironment environment = ServerEnvironment::none;
    ProjectColor color = ProjectColor::primary;
    std::string icon = "server.rack";
    /// Monthly budget in the price list's currency.
    std::optional<fernhold::Decimal> budget;
    std::string sshUser = "root";
    fernhold::TokenAccess access = fernhold::TokenAccess::readOnly;
    /// The project's number in the provider's web console.
    std::optional<std::string> consoleID;

    /// The symbol names offered as project icons, in the order offered. A stored name outside
    /// the list is used unchanged.
    static constexpr std::array<std::string_view, 18> icons = {
        "server.rack",    "square.3.layers.3d",
        "cloud",          "globe",
        "cart",           "bolt",
        "flask",          "hammer",
        "briefcase",      "house",
        "gamecontroller", "leaf",
        "heart",          "star",
        "shippingbox",    "cpu",
        "lock.shield",    "chart.bar"};

    /// The console project number in user input: the trimmed input when it is all digits 0-9,
    /// otherwise the digits after the first "projects/" (a pasted console address), or none.
    static std::optional<std::string> consoleIDFrom(std::string_view input);

    friend bool operator==(const Project&, const Project&) = default;
};

/// The stored form of a project: its keys in field order, "budget" and "consoleID" only when
/// present, "addedAt" in seconds since 2001-01-01 00:00 UTC.
nlohmann::ordered_json toJson(const Project& project);
/// Reads a stored project: "id", "name" and "addedAt" must be there and of the right type; every
/// other key falls back to its default when missing, null, of the wrong type or naming no case.
std::optional<Project> projectFromJson(const nlohmann::ordered_json& document);

}  // namespace corvane

template <>
struct std::hash<corvane::Project> {
    std::size_t operator()(const corvane::Project& project) const;
};
