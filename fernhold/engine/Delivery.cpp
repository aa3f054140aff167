/*
 * Maps a delivery to its raw text and back, for JSON as well as plain strings. Writing uses
 * rawValue and reading uses parseDelivery, which itself compares against rawValue, so both
 * directions share one spelling.
 */
#include "fernhold/engine/Delivery.h"

#include <string>

#include "fernhold/support/JsonReader.h"
#include "fernhold/support/JsonWriter.h"

namespace fernhold {

std::string_view rawValue(Delivery delivery) {
    switch (delivery) {
        case Delivery::push:
            return "push";
        case Delivery::banner:
            return "banner";
    }
    // No listed delivery gets here, and parseDelivery cannot return one for empty text.
    return "";
}

std::optional<Delivery> parseDelivery(std::string_view text) {
    for (Delivery delivery : allDeliveries) {
        if (rawValue(delivery) == text) {
            return delivery;
        }
    }
    return std::nullopt;
}

void toJson(nlohmann::ordered_json& json, Delivery delivery) {
    json = std::string(rawValue(delivery));
}

void fromJson(const JsonReader& reader, Delivery& delivery) {
    delivery = reader.enumeration(parseDelivery, "delivery");
}

}  // namespace fernhold
