/*
 * Converts colours to their stored text and back through one table, so both directions agree.
 */
#include "corvane/core/ProjectColor.h"

namespace corvane {

namespace {

// Indexed by enumerator value, so the order must match the enum's declaration.
constexpr std::array<std::string_view, 12> colorNames = {"primary", "red",    "orange", "yellow",
                                                         "green",   "mint",   "teal",   "blue",
                                                         "indigo",  "purple", "pink",   "gray"};

}  // namespace

std::string_view rawValue(ProjectColor color) {
    return colorNames[static_cast<std::size_t>(color)];
}

// The match is exact and case-sensitive: "Red" gives none.
std::optional<ProjectColor> parseProjectColor(std::string_view text) {
    for (auto color : allProjectColors) {
        if (rawValue(color) == text) {
            return color;
        }
    }
    return std::nullopt;
}

}  // namespace corvane
