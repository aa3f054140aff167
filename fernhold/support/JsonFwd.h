#pragma once

// What a record's header needs to declare its JSON functions, without the JSON library itself:
//   void fromJson(const JsonReader& reader, Record& value);
//   void toJson(nlohmann::ordered_json& json, const Record& value);
// Sources that read include "fernhold/support/JsonReader.h"; sources that write include
// "fernhold/support/JsonWriter.h".

#include <nlohmann/json_fwd.hpp>

namespace fernhold {

class JsonReader;

/// How instants are written in a document.
enum class DateStrategy {
    iso8601,           ///< text, ISO 8601 (the provider's API); "Invalid date <text>" otherwise
    secondsSince1970,  ///< number of seconds since 1970 (the agent's wire); out of range fails
    referenceSeconds,  ///< number of seconds since 2001-01-01 00:00 UTC (our stored files); ditto
};

}  // namespace fernhold
