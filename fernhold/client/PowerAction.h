#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fernhold/models/ServerStatus.h"

namespace fernhold {

/// The five power actions; the raw value is the action's name in the API.
enum class PowerAction { start, shutdown, reboot, powerOff, reset };

inline constexpr std::array<PowerAction, 5> allPowerActions{
    PowerAction::start, PowerAction::shutdown, PowerAction::reboot, PowerAction::powerOff,
    PowerAction::reset};

/// "poweron", "shutdown", "reboot", "poweroff", "reset"; also the action's identity.
std::string_view rawValue(PowerAction action);
/// Exactly the five raw values, case-sensitive.
std::optional<PowerAction> parsePowerAction(std::string_view text);

/// The words shown for the action: "Start", "Shut Down", "Reboot", "Power Off", "Reset".
std::string_view title(PowerAction action);
/// The sentence that asks for confirmation.
std::string_view detail(PowerAction action);
/// True for the actions that can lose unsaved data (power off, reset).
bool isDestructive(PowerAction action);
/// The actions offered for a server in this status, in the order they are shown.
std::vector<PowerAction> available(ServerStatus status);

/// "/servers/<server>/actions/<raw value>".
std::string path(PowerAction action, std::int64_t server);

/// True exactly when the path is a power-action path: four non-empty pieces between "/",
/// "servers", a signed 64-bit number, "actions", and one of the five raw values.
bool allowsPowerActionPath(std::string_view path);

}  // namespace fernhold
