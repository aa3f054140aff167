#pragma once

#include <QString>

#include <cstddef>

namespace corvane {

/// What the panel's search bar says of its matches.
namespace searchcount {

/// "3 matches · ↩ opens", "1 match · ↩ opens", "No match".
QString countText(std::size_t matches);

}  // namespace searchcount

}  // namespace corvane
