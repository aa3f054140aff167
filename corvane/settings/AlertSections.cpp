/*
 * Picks the rule kinds that get a section on the Alerts page, their order, and the object name
 * each section carries.
 */
#include "corvane/settings/AlertSections.h"

#include <string_view>

namespace corvane::alertsections {

using fernhold::RuleKind;

std::vector<RuleKind> ruleKinds() {
    std::vector<RuleKind> out;
    for (RuleKind kind : fernhold::allRuleKinds) {
        if (kind != RuleKind::storageBox && !fernhold::needsAgent(kind)) {
            out.push_back(kind);
        }
    }
    // Added as one block at the end, so the page can hang a header on its first kind and a footer
    // on its last.
    out.insert(out.end(), fernhold::agentKinds.begin(), fernhold::agentKinds.end());
    return out;
}

QString sectionName(RuleKind kind) {
    const std::string_view raw = fernhold::rawValue(kind);
    return QStringLiteral("rule:") +
           QString::fromUtf8(raw.data(), static_cast<qsizetype>(raw.size()));
}

}  // namespace corvane::alertsections
