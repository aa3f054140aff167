#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fernhold/support/Decimal.h"
#include "fernhold/support/Hashing.h"
#include "fernhold/support/JsonFwd.h"

namespace fernhold {

/// Which of a price's two amounts to count and show.
enum class PriceKind { net, gross };

inline constexpr std::array<PriceKind, 2> allPriceKinds{PriceKind::net, PriceKind::gross};

/// "net" or "gross".
std::string_view rawValue(PriceKind kind);
/// Exactly the two raw texts.
std::optional<PriceKind> parsePriceKind(std::string_view text);

/// Reads a PriceKind from its raw text; any other text fails.
void fromJson(const JsonReader& reader, PriceKind& value);
void toJson(nlohmann::ordered_json& json, const PriceKind& value);

/// One amount without and with value-added tax.
struct Price {
    Decimal net;
    Decimal gross;

    /// The gross amount for PriceKind::gross, otherwise the net amount.
    Decimal value(PriceKind kind) const { return kind == PriceKind::gross ? gross : net; }

    friend bool operator==(const Price&, const Price&) = default;
    std::size_t hashValue() const;
};

void fromJson(const JsonReader& reader, Price& value);

/// The prices of one resource type at one location.
struct LocationPrice {
    std::string location;  ///< the location's name, as Location::name
    std::optional<Price> priceHourly;
    Price priceMonthly;
    std::optional<std::int64_t> includedTraffic;

    friend bool operator==(const LocationPrice&, const LocationPrice&) = default;
    std::size_t hashValue() const;
};

void fromJson(const JsonReader& reader, LocationPrice& value);

/// The first entry whose location equals the name exactly; absent when none does.
std::optional<LocationPrice> price(const std::vector<LocationPrice>& prices,
                                   std::string_view location);

/// Reads an amount from a member that must be a decimal text. A missing key, null or a value that
/// is not a text fails with the reader's own error; a text that is not a number fails with
/// "Invalid decimal <text>".
Decimal decodeDecimalString(const JsonReader& reader, std::string_view key);

}  // namespace fernhold

FERNHOLD_HASH_BY_MEMBER(fernhold::Price);
FERNHOLD_HASH_BY_MEMBER(fernhold::LocationPrice);
