#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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

/// "/servers/<server>/actions/<raw value>".
std::string path(PowerAction action, std::int64_t server);

/// True exactly when the path is a power-action path: four non-empty pieces between "/",
/// "servers", a signed 64-bit number, "actions", and one of the five raw values.
bool allowsPowerActionPath(std::string_view path);

}  // namespace fernhold
