/*
 * Decodes the price list and answers what an address costs at a location. Decoding goes from the
 * outer object down through its arrays to LocationPrice entries. Both address lookups share one
 * helper that picks the address family first and the location second, scanning in list order, so
 * the position of duplicates matters.
 */
#include "fernhold/models/Pricing.h"

#include "fernhold/support/JsonReader.h"

namespace fernhold {

namespace {

// The first entry of the family settles the result, found or not. With one ipv4 entry priced for
// "a" and a later one for "b", asking for ipv4 at "b" gives nullopt, because the second entry is
// never reached.
std::optional<LocationPrice> lookUp(const std::vector<Pricing::IPPricing>& entries, IPType type,
                                    std::string_view location) {
    for (const auto& entry : entries) {
        if (entry.type == type) {
            return price(entry.prices, location);
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<LocationPrice> Pricing::primaryIP(IPType type, std::string_view location) const {
    return lookUp(primaryIps, type, location);
}

std::optional<LocationPrice> Pricing::floatingIP(IPType type, std::string_view location) const {
    return lookUp(floatingIps, type, location);
}

std::size_t Pricing::IPPricing::hashValue() const {
    return hashing::hashFields(type, prices);
}

std::size_t Pricing::TypePricing::hashValue() const {
    return hashing::hashFields(id, name, prices);
}

std::size_t Pricing::hashValue() const {
    return hashing::hashFields(currency, vatRate, primaryIps, floatingIps, volumePerGBMonth,
                               serverBackupPercentage, serverTypes, loadBalancerTypes);
}

void fromJson(const JsonReader& reader, Pricing::IPPricing& value) {
    value.type = reader.get<IPType>("type");
    value.prices = reader.getArray<LocationPrice>("prices");
}

void fromJson(const JsonReader& reader, Pricing::TypePricing& value) {
    value.id = reader.get<std::int64_t>("id");
    value.name = reader.get<std::string>("name");
    value.prices = reader.getArray<LocationPrice>("prices");
}

// Fields are assigned one after another, so an exception midway leaves the earlier ones already
// replaced.
void fromJson(const JsonReader& reader, Pricing& value) {
    value.currency = reader.get<std::string>("currency");
    value.vatRate = decodeDecimalString(reader, "vat_rate");
    value.primaryIps = reader.getArray<Pricing::IPPricing>("primary_ips");
    value.floatingIps = reader.getArray<Pricing::IPPricing>("floating_ips");
    // "volume" and "server_backup" are objects of one field each; their other keys are ignored.
    value.volumePerGBMonth = reader.member("volume").get<Price>("price_per_gb_month");
    // A single decimal text like vat_rate, not a Price, since a percentage has no net and gross.
    value.serverBackupPercentage =
        decodeDecimalString(reader.member("server_backup"), "percentage");
    value.serverTypes = reader.getArray<Pricing::TypePricing>("server_types");
    value.loadBalancerTypes = reader.getArray<Pricing::TypePricing>("load_balancer_types");
}

}  // namespace fernhold
