#pragma once

#include <string_view>

#include "fernhold/engine/RuleKind.h"
#include "fernhold/engine/Severity.h"

namespace corvane {

/// What the application says of one rule kind: its name, one sentence on what it watches, and the
/// alert a test notification of the kind shows.
struct RuleKindTexts {
    fernhold::RuleKind kind;
    std::string_view title;
    std::string_view summary;
    std::string_view previewTitle;
    fernhold::Severity previewSeverity;
};

/// The texts of a rule kind.
const RuleKindTexts& textsOf(fernhold::RuleKind kind);

/// The application's name of a rule kind ("Server down", ...), also shown on the alert settings.
std::string_view title(fernhold::RuleKind kind);
/// One sentence on what a rule kind watches.
std::string_view summary(fernhold::RuleKind kind);

}  // namespace corvane
