/*
 * Maps readouts to their stored texts and back; parsing compares with rawValue, so the two
 * directions cannot drift apart.
 */
#include "corvane/core/MenuBarReadout.h"

namespace corvane {

std::string_view rawValue(MenuBarReadout readout) {
    switch (readout) {
        case MenuBarReadout::none:
            return "none";
        case MenuBarReadout::cpu:
            return "cpu";
        case MenuBarReadout::cost:
            return "cost";
        case MenuBarReadout::alerts:
            return "alerts";
    }
    // Reached only by a value outside the enum, such as one cast from an integer.
    return "none";
}

std::optional<MenuBarReadout> parseMenuBarReadout(std::string_view text) {
    for (auto readout : allMenuBarReadouts) {
        if (rawValue(readout) == text) {
            return readout;
        }
    }
    return std::nullopt;
}

}  // namespace corvane
