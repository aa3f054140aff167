#pragma once

#include <array>
#include <optional>
#include <string_view>

#include <QString>

namespace corvane {

/// The global key combination that toggles the panel. Stored as its raw text (the case name),
/// which is also its identity.
enum class PanelShortcut { off, controlOptionR, controlOptionSpace, optionCommandR };

inline constexpr std::array<PanelShortcut, 4> allPanelShortcuts{
    PanelShortcut::off, PanelShortcut::controlOptionR, PanelShortcut::controlOptionSpace,
    PanelShortcut::optionCommandR};

/// "off", "controlOptionR", "controlOptionSpace", "optionCommandR".
std::string_view rawValue(PanelShortcut shortcut);
/// Exactly the four raw texts; any other text gives no shortcut.
std::optional<PanelShortcut> parsePanelShortcut(std::string_view text);

/// The combination as the settings show it: "Off", "Ctrl+Alt+R", "Ctrl+Alt+Space", "Alt+Super+R".
QString label(PanelShortcut shortcut);

}  // namespace corvane
