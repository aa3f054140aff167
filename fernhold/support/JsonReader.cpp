#include "fernhold/support/JsonReader.h"

#include <cmath>

#include "fernhold/support/Iso8601.h"

namespace fernhold {

namespace {

std::string_view kindName(DecodingError::Kind kind) {
    switch (kind) {
        case DecodingError::Kind::dataCorrupted:
            return "dataCorrupted";
        case DecodingError::Kind::keyNotFound:
            return "keyNotFound";
        case DecodingError::Kind::valueNotFound:
            return "valueNotFound";
        case DecodingError::Kind::typeMismatch:
            return "typeMismatch";
    }
    return "dataCorrupted";
}

std::string_view typeName(const nlohmann::json& value) {
    switch (value.type()) {
        case nlohmann::json::value_t::null:
            return "null";
        case nlohmann::json::value_t::object:
            return "an object";
        case nlohmann::json::value_t::array:
            return "an array";
        case nlohmann::json::value_t::string:
            return "a string";
        case nlohmann::json::value_t::boolean:
            return "a boolean";
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned:
        case nlohmann::json::value_t::number_float:
            return "a number";
        default:
            return "an unsupported value";
    }
}

}  // namespace

DecodingError::DecodingError(Kind kind, std::string path, std::string detail)
    : kind_(kind), path_(std::move(path)), detail_(std::move(detail)) {
    description_ = std::string(kindName(kind_)) + " at \"" + path_ + "\": " + detail_;
}

nlohmann::json parseJson(std::string_view text) {
    try {
        return nlohmann::json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::parse_error& error) {
        throw DecodingError(DecodingError::Kind::dataCorrupted, "",
                            std::string("The given data was not valid JSON. ") + error.what());
    }
}

std::string JsonReader::childPath(std::string_view key) const {
    std::string out = path_;
    if (!out.empty()) {
        out.push_back('.');
    }
    out.append(key);
    return out;
}

bool JsonReader::has(std::string_view key) const {
    if (!value_->is_object()) {
        return false;
    }
    auto it = value_->find(key);
    return it != value_->end() && !it->is_null();
}

JsonReader JsonReader::member(std::string_view key) const {
    expectObject();
    auto it = value_->find(key);
    if (it == value_->end()) {
        throw DecodingError(DecodingError::Kind::keyNotFound, childPath(key),
                            "No value associated with key \"" + std::string(key) + "\"");
    }
    if (it->is_null()) {
        throw DecodingError(DecodingError::Kind::valueNotFound, childPath(key),
                            "Expected a value but found null");
    }
    return JsonReader(*it, dates_, childPath(key));
}

std::optional<JsonReader> JsonReader::optionalMember(std::string_view key) const {
    expectObject();
    auto it = value_->find(key);
    if (it == value_->end() || it->is_null()) {
        return std::nullopt;
    }
    return JsonReader(*it, dates_, childPath(key));
}

JsonReader JsonReader::element(std::size_t index) const {
    expectArray();
    if (index >= value_->size()) {
        throw DecodingError(DecodingError::Kind::valueNotFound,
                            path_ + "[" + std::to_string(index) + "]", "Index out of range");
    }
    return JsonReader((*value_)[index], dates_, path_ + "[" + std::to_string(index) + "]");
}

void JsonReader::expectObject() const {
    if (!value_->is_object()) {
        typeMismatch("an object");
    }
}

void JsonReader::expectArray() const {
    if (!value_->is_array()) {
        typeMismatch("an array");
    }
}

std::size_t JsonReader::size() const {
    return value_->size();
}

void JsonReader::fail(std::string description) const {
    throw DecodingError(DecodingError::Kind::dataCorrupted, path_, std::move(description));
}

void JsonReader::failAt(std::string_view key, std::string description) const {
    throw DecodingError(DecodingError::Kind::dataCorrupted, childPath(key), std::move(description));
}

void JsonReader::typeMismatch(std::string_view expected) const {
    if (value_->is_null()) {
        throw DecodingError(DecodingError::Kind::valueNotFound, path_,
                            "Expected " + std::string(expected) + " but found null");
    }
    throw DecodingError(
        DecodingError::Kind::typeMismatch, path_,
        "Expected " + std::string(expected) + " but found " + std::string(typeName(*value_)));
}

std::string JsonReader::readString() const {
    if (!value_->is_string()) {
        typeMismatch("a string");
    }
    return value_->get_ref<const std::string&>();
}

bool JsonReader::readBool() const {
    if (!value_->is_boolean()) {
        typeMismatch("a boolean");
    }
    return value_->get<bool>();
}

std::int64_t JsonReader::readInt64() const {
    if (value_->is_number_integer() && !value_->is_number_unsigned()) {
        return value_->get<std::int64_t>();
    }
    if (value_->is_number_unsigned()) {
        auto wide = value_->get<std::uint64_t>();
        if (wide > static_cast<std::uint64_t>(INT64_MAX)) {
            fail("Number " + std::to_string(wide) + " does not fit in Int64");
        }
        return static_cast<std::int64_t>(wide);
    }
    if (value_->is_number_float()) {
        double d = value_->get<double>();
        // A number written with a fraction or exponent is accepted when it is a whole number.
        if (std::isfinite(d) && d == std::trunc(d) && d >= -9.2233720368547758e18 &&
            d < 9.2233720368547758e18) {
            return static_cast<std::int64_t>(d);
        }
        fail("Number " + value_->dump() + " is not an integer");
    }
    typeMismatch("an integer");
}

double JsonReader::readDouble() const {
    if (!value_->is_number()) {
        typeMismatch("a number");
    }
    return value_->get<double>();
}

Instant JsonReader::readInstant() const {
    switch (dates_) {
        case DateStrategy::iso8601: {
            if (!value_->is_string()) {
                typeMismatch("a date text");
            }
            const auto& text = value_->get_ref<const std::string&>();
            if (auto instant = parseIso8601(text)) {
                return *instant;
            }
            fail("Invalid date " + text);
        }
        case DateStrategy::secondsSince1970:
        case DateStrategy::referenceSeconds: {
            double seconds = readDouble();
            auto instant = dates_ == DateStrategy::secondsSince1970
                               ? checkedInstantFromSecondsSince1970(seconds)
                               : checkedInstantFromReferenceSeconds(seconds);
            if (instant) {
                return *instant;
            }
            fail("Date " + value_->dump() + " is out of range");
        }
    }
    fail("Unknown date form");
}

Decimal JsonReader::readDecimal() const {
    if (!value_->is_string()) {
        typeMismatch("a decimal text");
    }
    const auto& text = value_->get_ref<const std::string&>();
    if (auto decimal = Decimal::parse(text)) {
        return *decimal;
    }
    fail("Invalid decimal " + text);
}

nlohmann::ordered_json encodeDate(Instant instant, DateStrategy dates) {
    switch (dates) {
        case DateStrategy::iso8601:
            return formatIso8601(instant);
        case DateStrategy::secondsSince1970:
            return secondsSince1970(instant);
        case DateStrategy::referenceSeconds:
            return referenceSeconds(instant);
    }
    return secondsSince1970(instant);
}

}  // namespace fernhold
