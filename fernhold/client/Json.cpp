/*
 * Maps the provider's paging object onto Pagination and passes timestamp conversion to the shared
 * ISO 8601 functions.
 */
#include "fernhold/client/Json.h"

#include "fernhold/support/Iso8601.h"
#include "fernhold/support/JsonReader.h"

namespace fernhold {

// The last three fields stay optional because callers treat an absent next page as the end of a
// list.
void fromJson(const JsonReader& reader, Pagination& value) {
    value.page = reader.get<std::int64_t>("page");
    value.perPage = reader.get<std::int64_t>("per_page");
    value.nextPage = reader.getOptional<std::int64_t>("next_page");
    value.lastPage = reader.getOptional<std::int64_t>("last_page");
    value.totalEntries = reader.getOptional<std::int64_t>("total_entries");
}

namespace JSON {

std::optional<Instant> parseDate(std::string_view text) {
    return parseIso8601(text);
}

std::string format(Instant instant) {
    return formatIso8601(instant);
}

}  // namespace JSON
}  // namespace fernhold
