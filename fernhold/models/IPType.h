#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "fernhold/support/JsonFwd.h"

namespace fernhold {

/// The address family of IP addresses and of IP prices.
enum class IPType { ipv4, ipv6 };

inline constexpr std::array<IPType, 2> allIPTypes{IPType::ipv4, IPType::ipv6};

/// "ipv4" or "ipv6".
std::string_view rawValue(IPType type);
/// Exactly the two raw texts, case-sensitive.
std::optional<IPType> parseIPType(std::string_view text);

/// Reads a raw text; any other text fails.
void fromJson(const JsonReader& reader, IPType& value);
void toJson(nlohmann::ordered_json& json, const IPType& value);

}  // namespace fernhold
