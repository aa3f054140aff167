#pragma once

#include <QString>

#include <optional>

#include "fernhold/engine/RuleKind.h"

namespace corvane {

/// The threshold stepper of an alert rule's kind: its range and the text it shows.
namespace rulesteps {

/// The closed range and step of a kind's stepper.
struct Range {
    double minimum;
    double maximum;
    double step;
};

/// The stepper of a kind; none for kinds without a threshold to set.
std::optional<Range> range(fernhold::RuleKind kind);
/// The text the stepper of a kind shows for a threshold ("After 2 polls", "Above 86% used").
QString stepperText(fernhold::RuleKind kind, double threshold);

}  // namespace rulesteps

}  // namespace corvane
