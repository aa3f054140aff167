#pragma once

#include <QString>

#include "corvane/core/ProjectColor.h"

namespace corvane {

/// The names the project form gives its colour choices.
namespace projectcolornames {

/// The name a colour choice shows in its tip: "Black or white", "Red", ...
QString colorName(ProjectColor color);

}  // namespace projectcolornames

}  // namespace corvane
