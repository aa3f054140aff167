/*
 * Turns minutes counted from midnight into a clock time.
 */
#include "corvane/settings/QuietMinutes.h"

namespace corvane::quietminutes {

namespace {

constexpr int minutesPerDay = 24 * 60;

}  // namespace

QTime timeOfMinute(int minute) {
    // A negative remainder stays negative, so a day is added: -30 gives 1410, 23:30.
    const int wrapped = ((minute % minutesPerDay) + minutesPerDay) % minutesPerDay;
    return QTime(wrapped / 60, wrapped % 60);
}

}  // namespace corvane::quietminutes
