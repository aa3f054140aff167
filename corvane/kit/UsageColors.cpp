/*
 * Picks a colour for a used share by two thresholds.
 */
#include "corvane/kit/UsageColors.h"

namespace corvane::usage {

ThemeColor barColor(double fraction) {
    // Negated so that NaN, which fails every comparison, comes out green.
    if (!(fraction >= warnFraction)) {
        return ThemeColor::green;
    }
    return fraction >= alarmFraction ? ThemeColor::red : ThemeColor::orange;
}

}  // namespace corvane::usage
