#pragma once

#include "corvane/kit/Theme.h"

namespace corvane {

/// The colours every view gives a used share (memory, disk, a container's limits) and a CPU
/// figure, so that a bar, a tile and a row agree on what is full and what is busy.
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
