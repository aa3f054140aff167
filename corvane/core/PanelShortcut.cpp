/*
 * Maps each shortcut to its stored text and its display text. Reading goes through rawValue() as
 * well, so the stored names are spelled in one place.
 */
#include "corvane/core/PanelShortcut.h"

namespace corvane {

std::string_view rawValue(PanelShortcut shortcut) {
    switch (shortcut) {
        case PanelShortcut::off:
            return "off";
        case PanelShortcut::controlOptionR:
            return "controlOptionR";
        case PanelShortcut::controlOptionSpace:
            return "controlOptionSpace";
        case PanelShortcut::optionCommandR:
            return "optionCommandR";
    }
    // Reached only by a value outside the enum, such as one cast from a number.
    return "off";
}

std::optional<PanelShortcut> parsePanelShortcut(std::string_view text) {
    // A shortcut missing from the array could be stored but not read back. The comparison is
    // case-sensitive: "Off" gives no shortcut.
    for (auto shortcut : allPanelShortcuts) {
        if (rawValue(shortcut) == text) {
            return shortcut;
        }
    }
    return std::nullopt;
}

QString label(PanelShortcut shortcut) {
    switch (shortcut) {
        case PanelShortcut::off:
            return QStringLiteral("Off");
        case PanelShortcut::controlOptionR:
            return QStringLiteral("Ctrl+Alt+R");
        case PanelShortcut::controlOptionSpace:
            return QStringLiteral("Ctrl+Alt+Space");
        case PanelShortcut::optionCommandR:
            return QStringLiteral("Alt+Super+R");
    }
    return {};
}

}  // namespace corvane
