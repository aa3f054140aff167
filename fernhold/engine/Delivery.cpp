#include "fernhold/engine/Delivery.h"

#include <string>

namespace fernhold {

std::string_view rawValue(Delivery delivery) {
    switch (delivery) {
        case Delivery::push:
            return "push";
        case Delivery::banner:
            return "banner";
    }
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

void to_json(nlohmann::ordered_json& json, Delivery delivery) {
    json = std::string(rawValue(delivery));
}

void fromJson(const JsonReader& reader, Delivery& delivery) {
    auto text = reader.value<std::string>();
    auto parsed = parseDelivery(text);
    if (!parsed) {
        reader.fail("Cannot initialize Delivery from invalid String value " + text);
    }
    delivery = *parsed;
}

}  // namespace fernhold
