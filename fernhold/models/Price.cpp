/*
 * Decodes price amounts from JSON and picks the entry that applies at a location. A LocationPrice
 * is built from nested Price objects, whose two amounts both go through decodeDecimalString, the
 * helper that Pricing also uses for its percentages. The net or gross choice is text in JSON, and
 * both directions take the spelling from rawValue.
 */
#include "fernhold/models/Price.h"

#include "fernhold/support/JsonReader.h"
#include "fernhold/support/JsonWriter.h"

namespace fernhold {

std::string_view rawValue(PriceKind kind) {
    switch (kind) {
        case PriceKind::net:
            return "net";
        case PriceKind::gross:
            return "gross";
    }
    // Reached only by a value outside the enumerators, which would otherwise run off the end,
    // undefined behaviour.
    return "net";
}

// Searches allPriceKinds by rawValue, so a new kind needs an entry there and a case above. Case
// counts: "Net" gives nullopt.
std::optional<PriceKind> parsePriceKind(std::string_view text) {
    for (PriceKind kind : allPriceKinds) {
        if (rawValue(kind) == text) {
            return kind;
        }
    }
    return std::nullopt;
}

void fromJson(const JsonReader& reader, PriceKind& value) {
    value = reader.enumeration(parsePriceKind, "price kind");
}

void toJson(nlohmann::ordered_json& json, const PriceKind& value) {
    json = std::string(rawValue(value));
}

std::size_t Price::hashValue() const {
    return hashing::hashFields(net, gross);
}

void fromJson(const JsonReader& reader, Price& value) {
    value.net = decodeDecimalString(reader, "net");
    value.gross = decodeDecimalString(reader, "gross");
}

std::size_t LocationPrice::hashValue() const {
    return hashing::hashFields(location, priceHourly, priceMonthly, includedTraffic);
}

void fromJson(const JsonReader& reader, LocationPrice& value) {
    value.location = reader.get<std::string>("location");
    value.priceHourly = reader.getOptional<Price>("price_hourly");
    value.priceMonthly = reader.get<Price>("price_monthly");
    value.includedTraffic = reader.getOptional<std::int64_t>("included_traffic");
}

// The entry is copied into the result, which stays valid after the list changes.
std::optional<LocationPrice> price(const std::vector<LocationPrice>& prices,
                                   std::string_view location) {
    for (const auto& entry : prices) {
        if (entry.location == location) {
            return entry;
        }
    }
    return std::nullopt;
}

Decimal decodeDecimalString(const JsonReader& reader, std::string_view key) {
    return reader.get<Decimal>(key);
}

}  // namespace fernhold
