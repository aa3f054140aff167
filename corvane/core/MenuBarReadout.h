#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace corvane {

/// The short text beside the tray icon. Stored as its raw text, which is also its identity.
enum class MenuBarReadout { none, cpu, cost, alerts };

inline constexpr std::array<MenuBarReadout, 4> allMenuBarReadouts{
    MenuBarReadout::none, MenuBarReadout::cpu, MenuBarReadout::cost, MenuBarReadout::alerts};

/// "none", "cpu", "cost", "alerts".
std::string_view rawValue(MenuBarReadout readout);
/// Exactly the four raw texts; any other text gives no readout.
std::optional<MenuBarReadout> parseMenuBarReadout(std::string_view text);

}  // namespace corvane
