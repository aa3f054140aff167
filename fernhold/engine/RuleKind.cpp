/*
 * Turns rule kinds into text and back, and tells which of them depend on an agent. The switch in
 * rawValue is the only place in this code where the names are spelled: parsing searches it in
 * reverse, and both JSON directions pass through these two functions, so a kind that is written
 * reads back as itself.
 */
#include "fernhold/engine/RuleKind.h"

#include <algorithm>
#include <string>

#include "fernhold/support/JsonReader.h"
#include "fernhold/support/JsonWriter.h"

namespace fernhold {

bool needsAgent(RuleKind kind) {
    return std::find(agentKinds.begin(), agentKinds.end(), kind) != agentKinds.end();
}

std::string_view rawValue(RuleKind kind) {
    switch (kind) {
        case RuleKind::serverDown:
            return "serverDown";
        case RuleKind::sustainedCPU:
            return "sustainedCPU";
        case RuleKind::storageBox:
            return "storageBox";
        case RuleKind::trafficQuota:
            return "trafficQuota";
        case RuleKind::diskIO:
            return "diskIO";
        case RuleKind::budget:
            return "budget";
        case RuleKind::unexpectedChange:
            return "unexpectedChange";
        case RuleKind::diskSpace:
            return "diskSpace";
        case RuleKind::memory:
            return "memory";
        case RuleKind::container:
            return "container";
        case RuleKind::failedService:
            return "failedService";
        case RuleKind::rebootRequired:
            return "rebootRequired";
        case RuleKind::agentUnreachable:
            return "agentUnreachable";
    }
    // Reached only by a value that is no enumerator, since every named kind returns above.
    return "";
}

std::optional<RuleKind> parseRuleKind(std::string_view text) {
    // A kind left out of allRuleKinds is never found here, even with its case in rawValue, so a
    // new kind needs both.
    for (RuleKind kind : allRuleKinds) {
        if (rawValue(kind) == text) {
            return kind;
        }
    }
    return std::nullopt;
}

void toJson(nlohmann::ordered_json& json, RuleKind kind) {
    json = std::string(rawValue(kind));
}

void fromJson(const JsonReader& reader, RuleKind& kind) {
    kind = reader.enumeration(parseRuleKind, "rule kind");
}

}  // namespace fernhold
