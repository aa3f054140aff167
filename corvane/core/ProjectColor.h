#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace corvane {

/// The colour of a project's icon and server-list section, stored as its raw text (the case
/// name). `primary` follows the text colour; the views map the others to the palette's colours.
enum class ProjectColor {
    primary,
    red,
    orange,
    yellow,
    green,
    mint,
    teal,
    blue,
    indigo,
    purple,
    pink,
    gray
};

/// Every colour, in the order the settings window offers them.
inline constexpr std::array<ProjectColor, 12> allProjectColors = {
    ProjectColor::primary, ProjectColor::red,    ProjectColor::orange, ProjectColor::yellow,
    ProjectColor::green,   ProjectColor::mint,   ProjectColor::teal,   ProjectColor::blue,
    ProjectColor::indigo,  ProjectColor::purple, ProjectColor::pink,   ProjectColor::gray};

std::string_view rawValue(ProjectColor color);
std::optional<ProjectColor> parseProjectColor(std::string_view text);

}  // namespace corvane
