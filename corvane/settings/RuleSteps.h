#pragma once

#include <QString>

#include <optional>

#include "fernhold/engine/RuleKind.h"

namespace corvane {

/// The threshold stepper of an alert rule's kind: its range and the text it shows.
namespace rulesteps {

/// The closed range and step of a kind's stepper, and how many of the units its text shows one of
/// the threshold makes (100 where it shows a fraction in percent).
struct Range {
    double minimum;
    double maximum;
    double step;
    double shownPerUnit = 1;
};

/// The stepper of a kind; none for kinds without a threshold to set.
std::optional<Range> range(fernhold::RuleKind kind);
/// The text the stepper of a kind shows for a threshold ("After 2 polls", "Above 86% used").
QString stepperText(fernhold::RuleKind kind, double threshold);

}  // namespace rulesteps

}  // namespace corvane
