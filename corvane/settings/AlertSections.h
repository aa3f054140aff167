#pragma once

#include <QString>

#include <vector>

#include "fernhold/engine/RuleKind.h"

namespace corvane {

/// The Alerts page's sections of rule kinds.
namespace alertsections {

/// The kinds with a section of their own, whether or not that section is shown: the global kinds
/// (budget among them) then the agent kinds.
std::vector<fernhold::RuleKind> ruleKinds();

/// The object name of a kind's section ("rule:" and the kind's raw value), which holds the kind's
/// one editor.
QString sectionName(fernhold::RuleKind kind);

}  // namespace alertsections

}  // namespace corvane
