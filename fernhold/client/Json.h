#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fernhold/client/HetznerError.h"
#include "fernhold/support/Instant.h"
#include "fernhold/support/JsonReader.h"

namespace fernhold {

/// The paging data of one list page.
struct Pagination {
    std::int64_t page = 0;
    std::int64_t perPage = 0;
    std::optional<std::int64_t> nextPage;
    std::optional<std::int64_t> lastPage;
    std::optional<std::int64_t> totalEntries;

    friend bool operator==(const Pagination&, const Pagination&) = default;
};
void fromJson(const JsonReader& reader, Pagination& value);

/// One page of a provider list: its items under an endpoint-specific key, and its paging data
/// under "meta"."pagination" when the answer has it.
template <typename Item>
struct Page {
    std::vector<Item> items;
    std::optional<Pagination> pagination;

    /// Reads a page whose items stand under itemsKey. Without a key the page cannot be read and
    /// fails with "Missing page key" at the top level.
    static Page read(const JsonReader& reader, const std::string* itemsKey) {
        if (itemsKey == nullptr) {
            throw DecodingError(DecodingError::Kind::dataCorrupted, "", "Missing page key");
        }
        reader.expectObject();
        Page page;
        page.items = reader.getArray<Item>(*itemsKey);
        if (auto meta = reader.optionalMember("meta")) {
            page.pagination = meta->getOptional<Pagination>("pagination");
        }
        return page;
    }
};

/// A page read without an items key fails with "Missing page key".
template <typename Item>
void fromJson(const JsonReader& reader, Page<Item>& value) {
    value = Page<Item>::read(reader, nullptr);
}

/// The conventions for reading the provider's answers.
namespace JSON {

/// An API timestamp: ISO 8601 with or without a fraction of a second, "Z" or an offset.
std::optional<Instant> parseDate(std::string_view text);
/// The API timestamp text of an instant in UTC, without a fraction: "1970-01-01T00:00:00Z".
std::string format(Instant instant);

/// Runs a reading step and turns any failure into HetznerError::decoding with its description.
template <typename F>
auto decoding(F&& read) -> decltype(read()) {
    try {
        return read();
    } catch (const DecodingError& error) {
        throw HetznerError::decoding(error.description());
    }
}

/// Reads one record from an answer body; fails only with HetznerError::decoding.
template <typename T>
T decode(std::string_view bytes) {
    return decoding([&] { return JsonReader::parse(bytes).value<T>(); });
}

/// Reads one list page whose items stand under key; fails only with HetznerError::decoding.
template <typename T>
Page<T> decodePage(const std::string& key, std::string_view bytes) {
    return decoding([&] { return Page<T>::read(JsonReader::parse(bytes), &key); });
}

}  // namespace JSON
}  // namespace fernhold
