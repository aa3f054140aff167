#pragma once

#include "corvane/kit/Theme.h"

namespace corvane {

/// The shared rule for the colour of a used share (memory, disk, a container's limits) and for a
/// busy CPU figure, which the usage bars and the agent pages' figures follow. A few views keep a
/// threshold of their own beside it (a disk's figure on the server page, a row's figures and
/// traffic); this rule does not move those.
namespace usage {

/// How full a share is before it turns orange, and red.
inline constexpr double warnFraction = 0.85;
inline constexpr double alarmFraction = 0.95;
/// A CPU above this many percent is busy.
inline constexpr double busyCPU = 85;

/// A usage bar's colour: green below 0.85 (and for not a number), orange below 0.95, red from
/// there.
ThemeColor barColor(double fraction);

}  // namespace usage

}  // namespace corvane
