/*
 * Holds, per rule kind, the limits of the threshold stepper and the wording of its value. The two
 * switches have to agree: a kind without a range gets an empty text, and the kinds whose range
 * carries the factor 100 are those whose text goes through rulePercent().
 */
#include "corvane/settings/RuleSteps.h"

#include <cmath>

namespace corvane::rulesteps {

using fernhold::RuleKind;

namespace {

/// n: the value with its fraction dropped.
QString ruleWhole(double value) {
    return QString::asprintf("%lld", static_cast<long long>(std::trunc(value)));
}

/// p: the value in percent, to the nearest whole number, halves away from zero.
QString rulePercent(double value) {
    // Rounding matters because hundredths are not exact in binary: 0.57 * 100 comes out just under
    // 57, and dropping the fraction would show 56.
    return QString::asprintf("%lld", static_cast<long long>(std::llround(value * 100)));
}

QString rulePolls(double value) {
    // A threshold of 1 gives "After 1 poll", 3 gives "After 3 polls".
    return QStringLiteral("After ") + ruleWhole(value) + QStringLiteral(" poll") +
           (value == 1 ? QString() : QStringLiteral("s"));
}

}  // namespace

std::optional<Range> range(RuleKind kind) {
    // There is no default case, so a compiler that warns about unhandled enumerators points out a
    // kind added later. The return after the switch covers a value outside the enumerators.
    switch (kind) {
        case RuleKind::serverDown:
            return Range{1, 5, 1};
        case RuleKind::sustainedCPU:
            // This threshold is already in percent, so it needs no factor: 85 shows as "Above
            // 85%".
            return Range{10, 100, 5};
        case RuleKind::trafficQuota:
            // A fraction of the included traffic: the stepper goes from 50% to 100% in steps of 5
            // points.
            return Range{0.5, 1.0, 0.05, 100};
        case RuleKind::diskIO:
            return Range{2, 10, 1};
        case RuleKind::diskSpace:
        case RuleKind::memory:
            return Range{0.5, 0.99, 0.01, 100};
        case RuleKind::container:
            return Range{1, 20, 1};
        case RuleKind::agentUnreachable:
            return Range{1, 10, 1};
        case RuleKind::storageBox:
        case RuleKind::budget:
        case RuleKind::unexpectedChange:
        case RuleKind::failedService:
        case RuleKind::rebootRequired:
            return std::nullopt;
    }
    return std::nullopt;
}

QString stepperText(RuleKind kind, double threshold) {
    switch (kind) {
        case RuleKind::serverDown:
        case RuleKind::agentUnreachable:
            return rulePolls(threshold);
        case RuleKind::sustainedCPU:
            return QStringLiteral("Above ") + ruleWhole(threshold) + QStringLiteral("%");
        case RuleKind::trafficQuota:
            return QStringLiteral("Above ") + rulePercent(threshold) +
                   QStringLiteral("% of included traffic");
        case RuleKind::diskIO:
            return QStringLiteral("Above ") + ruleWhole(threshold) +
                   QStringLiteral("\u00d7 the 7-day median");
        case RuleKind::diskSpace:
        case RuleKind::memory:
            return QStringLiteral("Above ") + rulePercent(threshold) + QStringLiteral("% used");
        case RuleKind::container:
            return QStringLiteral("Restart loop after ") + ruleWhole(threshold) +
                   QStringLiteral(" restarts in an hour");
        case RuleKind::storageBox:
        case RuleKind::budget:
        case RuleKind::unexpectedChange:
        case RuleKind::failedService:
        case RuleKind::rebootRequired:
            break;
    }
    return {};
}

}  // namespace corvane::rulesteps
