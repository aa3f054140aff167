#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "fernhold/support/JsonFwd.h"

namespace fernhold {

/// How a fired alert reaches the user: `push` may post a notification (subject to snooze and
/// quiet hours); `banner` only shows it in the panel.
enum class Delivery { push, banner };

inline constexpr std::array<Delivery, 2> allDeliveries{Delivery::push, Delivery::banner};

/// "push", "banner".
std::string_view rawValue(Delivery delivery);
/// Exactly the two raw values, case-sensitive.
std::optional<Delivery> parseDelivery(std::string_view text);

/// JSON form: the raw value text.
void toJson(nlohmann::ordered_json& json, Delivery delivery);
void fromJson(const JsonReader& reader, Delivery& delivery);

}  // namespace fernhold
