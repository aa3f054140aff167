#pragma once

#include <QTime>

namespace corvane {

/// How the quiet hours' stored minutes read as times of day.
namespace quietminutes {

/// The time of day a stored minute stands for; minutes outside one day wrap around it.
QTime timeOfMinute(int minute);

}  // namespace quietminutes

}  // namespace corvane
