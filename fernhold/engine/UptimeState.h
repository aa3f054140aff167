#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace fernhold {

/// How available a server was during an hour. Stored as its number; a worse state compares
/// larger, so combining states keeps the larger one.
enum class UptimeState : std::uint8_t { up = 0, off = 1, alert = 2, down = 3 };

inline constexpr std::array<UptimeState, 4> allUptimeStates{UptimeState::up, UptimeState::off,
                                                            UptimeState::alert, UptimeState::down};

/// The stored number: up 0, off 1, alert 2, down 3.
constexpr int rawValue(UptimeState state) {
    return static_cast<int>(state);
}

/// The state stored as this number; absent outside 0 to 3.
constexpr std::optional<UptimeState> parseUptimeState(std::int64_t number) {
    if (number < 0 || number > 3) {
        return std::nullopt;
    }
    return static_cast<UptimeState>(number);
}

}  // namespace fernhold
