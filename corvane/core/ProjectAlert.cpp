/*
 * Reads a server's number out of an alert's id, and joins project and alert ids into one identity,
 * so that equal alert ids in two projects stay apart.
 */
#include "corvane/core/ProjectAlert.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "fernhold/engine/ServerAlertOverride.h"

namespace corvane {

std::optional<std::int64_t> alertServerID(const fernhold::FiringAlert& alert) {
    const auto& kinds = fernhold::ServerAlertOverride::kinds;
    if (std::find(kinds.begin(), kinds.end(), alert.kind) == kinds.end()) {
        return std::nullopt;
    }
    // The last non-empty piece between colons.
    std::string_view id = alert.id;
    // "x:42::" still yields 42; an id made only of colons ends up empty and gives none.
    while (!id.empty() && id.back() == ':') {
        id.remove_suffix(1);
    }
    if (id.empty()) {
        return std::nullopt;
    }
    const auto colon = id.rfind(':');
    const std::string_view piece = colon == std::string_view::npos ? id : id.substr(colon + 1);
    std::int64_t number = 0;
    const char* first = piece.data();
    const char* last = piece.data() + piece.size();
    // A decimal integer with an optional sign, nothing else.
    if (first != last && *first == '+') {
        // from_chars takes a minus but no plus, so the plus is skipped; without the check below,
        // "+-5" would read as -5.
        ++first;
        if (first != last && (*first == '-' || *first == '+')) {
            return std::nullopt;
        }
    }
    auto [end, error] = std::from_chars(first, last, number);
    // Trailing text as in "42x" leaves end short of last; a number beyond 64 bits sets error.
    if (error != std::errc() || end != last || first == last) {
        return std::nullopt;
    }
    return number;
}

std::string ProjectAlert::id() const {
    return uuidText(project.id) + "|" + alert.id;
}

}  // namespace corvane
