/*
 * Turns cost line kinds into text and back, and builds a line's identifier and hash. Parsing and
 * the identifier both go through rawValue, so the spellings live in one switch.
 */
#include "fernhold/engine/CostLine.h"

namespace fernhold {

std::string_view rawValue(CostLine::Kind kind) {
    switch (kind) {
        case CostLine::Kind::server:
            return "server";
        case CostLine::Kind::backup:
            return "backup";
        case CostLine::Kind::volume:
            return "volume";
        case CostLine::Kind::primaryIP:
            return "primaryIP";
        case CostLine::Kind::floatingIP:
            return "floatingIP";
        case CostLine::Kind::loadBalancer:
            return "loadBalancer";
        case CostLine::Kind::storageBox:
            return "storageBox";
    }
    // Reached only by a value outside the enumerators, such as a cast integer.
    return "server";
}

std::optional<CostLine::Kind> parseCostLineKind(std::string_view text) {
    // A kind left out of allCostLineKinds would never parse, even with a case in rawValue.
    for (auto kind : allCostLineKinds) {
        if (rawValue(kind) == text) {
            return kind;
        }
    }
    return std::nullopt;
}

std::string CostLine::id() const {
    // The kind prefix keeps a server's line apart from its backup line, which carries the same
    // number.
    std::string out(rawValue(kind));
    out.push_back(':');
    out += std::to_string(resourceID);
    return out;
}

std::size_t CostLine::hashValue() const {
    return hashing::hashFields(kind, resourceID, name, monthToDate, forecast, idleReason,
                               userPrice);
}

}  // namespace fernhold
