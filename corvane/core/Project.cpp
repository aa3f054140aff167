/*
 * Converts projects to and from their stored JSON, and builds and parses the text keys that name a
 * project or one of its servers. uuidText() gives the one spelling used in both the JSON and the
 * keys, and parseUuid() reads it back. Reading a project is strict about its identity, name and
 * time, where a bad value rejects the whole document, and lenient about the rest, where a bad
 * value costs only that field. Console numbers are held to ASCII digits both on input and on load.
 */
#include "corvane/core/Project.h"

#include <QHashFunctions>
#include <QString>

#include <utility>

#include <nlohmann/json.hpp>

#include "fernhold/support/Hashing.h"
#include "fernhold/support/JsonReader.h"
#include "fernhold/support/JsonWriter.h"
#include "fernhold/support/Parsing.h"

namespace corvane {

namespace {

// Compares the range directly, so the locale has no influence and the bytes of a multi-byte UTF-8
// character never count as digits.
bool projectIsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool projectIsHex(char c) {
    return projectIsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The pointer refers into `object` and is valid only as long as that object lives unchanged. A
// JSON null counts as present, so callers still have to check the type.
const nlohmann::ordered_json* projectMember(const nlohmann::ordered_json& object, const char* key) {
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

std::optional<std::string> projectStringMember(const nlohmann::ordered_json& object,
                                               const char* key) {
    const auto* value = projectMember(object, key);
    if (value == nullptr || !value->is_string()) {
        return std::nullopt;
    }
    return value->get<std::string>();
}

}  // namespace

std::string uuidText(const QUuid& id) {
    // QUuid writes lower case. Keys are compared as plain text, so changing the case here would
    // leave stored keys unmatched.
    return id.toString(QUuid::WithoutBraces).toUpper().toStdString();
}

std::optional<QUuid> parseUuid(std::string_view text) {
    // QUuid::fromString accepts other forms too, such as one with braces, so length and characters
    // are checked first. The dashes at 8, 13, 18 and 23 leave groups of 8, 4, 4, 4 and 12 hex
    // digits.
    if (text.size() != 36) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != '-' : !projectIsHex(text[i])) {
            return std::nullopt;
        }
    }
    return QUuid::fromString(QLatin1StringView(text.data(), static_cast<qsizetype>(text.size())));
}

std::string serverKey(const QUuid& project, std::int64_t serverID) {
    return uuidText(project) + ":" + std::to_string(serverID);
}

std::optional<std::int64_t> serverNumber(std::string_view key, const QUuid& project) {
    // The prefix is 37 characters long, 36 of UUID and the colon, so a key ending in ":42" leaves
    // "42" to parse. The match is case-sensitive: a key with a lower-case UUID belongs to no
    // project here.
    const std::string prefix = uuidText(project) + ":";
    if (!key.starts_with(prefix)) {
        return std::nullopt;
    }
    return fernhold::parseInt64(key.substr(prefix.size()));
}

std::optional<std::string> Project::consoleIDFrom(std::string_view input) {
    // Trims white space and line breaks of any script; only the digits 0-9 count as a number,
    // since the result goes into a console address.
    const std::string trimmed =
        QString::fromUtf8(input.data(), static_cast<qsizetype>(input.size()))
            .trimmed()
            .toStdString();
    // The check for empty text is needed because all_of is true for an empty range.
    if (!trimmed.empty() && std::all_of(trimmed.begin(), trimmed.end(), projectIsDigit)) {
        return trimmed;
    }
    constexpr std::string_view marker = "projects/";
    // A marker without digits right after it is passed over: in
    // "projects/new/projects/123/servers" the first one is followed by "n", so the search goes on
    // and the second gives "123", ending at the slash.
    for (std::size_t at = trimmed.find(marker); at != std::string::npos;
         at = trimmed.find(marker, at + 1)) {
        const std::size_t start = at + marker.size();
        std::size_t end = start;
        while (end < trimmed.size() && projectIsDigit(trimmed[end])) {
            ++end;
        }
        if (end > start) {
            return trimmed.substr(start, end - start);
        }
    }
    return std::nullopt;
}

nlohmann::ordered_json toJson(const Project& project) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    out["id"] = uuidText(project.id);
    out["name"] = project.name;
    out["addedAt"] = fernhold::referenceSeconds(project.addedAt);
    out["environment"] = std::string(rawValue(project.environment));
    out["color"] = std::string(rawValue(project.color));
    out["icon"] = project.icon;
    // An absent budget is left out rather than written as null, and the reader takes the missing
    // key as no budget.
    if (project.budget) {
        out["budget"] = fernhold::decimalNumber(*project.budget);
    }
    out["sshUser"] = project.sshUser;
    out["access"] = std::string(fernhold::rawValue(project.access));
    if (project.consoleID) {
        out["consoleID"] = *project.consoleID;
    }
    return out;
}

std::optional<Project> projectFromJson(const nlohmann::ordered_json& document) {
    if (!document.is_object()) {
        return std::nullopt;
    }
    Project project;
    auto idText = projectStringMember(document, "id");
    auto id = idText ? parseUuid(*idText) : std::nullopt;
    auto name = projectStringMember(document, "name");
    const auto* addedAt = projectMember(document, "addedAt");
    if (!id || !name || addedAt == nullptr || !addedAt->is_number()) {
        return std::nullopt;
    }
    // A number that cannot be converted to an instant rejects the project, since addedAt has no
    // fallback.
    auto instant = fernhold::checkedInstantFromReferenceSeconds(addedAt->get<double>());
    if (!instant) {
        return std::nullopt;
    }
    project.id = *id;
    project.name = std::move(*name);
    project.addedAt = *instant;
    // Two fallbacks meet here: a missing or non-string value keeps the default from the struct,
    // and text naming no case takes the one given to value_or. They have to stay the same, here
    // and for the color and access below.
    if (auto text = projectStringMember(document, "environment")) {
        project.environment = parseServerEnvironment(*text).value_or(ServerEnvironment::none);
    }
    if (auto text = projectStringMember(document, "color")) {
        project.color = parseProjectColor(*text).value_or(ProjectColor::primary);
    }
    if (auto text = projectStringMember(document, "icon")) {
        project.icon = std::move(*text);
    }
    if (const auto* budget = projectMember(document, "budget")) {
        try {
            // A budget is above 0; no number, one out of range or none above 0 is no budget.
            if (auto amount = fernhold::JsonReader(*budget).numberAsDecimal();
                amount > fernhold::Decimal(0)) {
                project.budget = amount;
            }
        } catch (const fernhold::DecodingError&) {
            // Not a number, or beyond the range of an exact amount.
        }
    }
    if (auto text = projectStringMember(document, "sshUser")) {
        project.sshUser = std::move(*text);
    }
    if (auto text = projectStringMember(document, "access")) {
        project.access =
            fernhold::parseTokenAccess(*text).value_or(fernhold::TokenAccess::readOnly);
    }
    // The number goes into console addresses: as on input, ASCII digits only.
    if (auto text = projectStringMember(document, "consoleID");
        text && !text->empty() && std::all_of(text->begin(), text->end(), projectIsDigit)) {
        // A number that fails the check is dropped, and the rest of the project still loads.
        project.consoleID = std::move(*text);
    }
    return project;
}

}  // namespace corvane

std::size_t std::hash<corvane::Project>::operator()(const corvane::Project& project) const {
    using fernhold::hashing::combine;
    using fernhold::hashing::hashFields;
    // The id and the other fields that the defaulted operator== compares all go in, so equal
    // projects share a hash and a change to one field, such as the budget, normally alters it.
    std::size_t seed = qHash(project.id);
    combine(seed, hashFields(project.name, project.addedAt, project.environment, project.color,
                             project.icon, project.budget, project.sshUser, project.access,
                             project.consoleID));
    return seed;
}
