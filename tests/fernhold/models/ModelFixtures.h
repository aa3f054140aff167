#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "fernhold/client/HetznerError.h"
#include "fernhold/client/Json.h"
#include "fernhold/support/JsonWriter.h"
#include "support/Literals.h"

namespace fernhold::testing {

/// One change to a fixture: set the member at a JSON pointer, or remove it when value is empty.
struct Edit {
    std::string pointer;
    std::optional<nlohmann::json> value;
};

inline Edit set(std::string pointer, nlohmann::json value) {
    return {std::move(pointer), std::move(value)};
}
inline Edit remove(std::string pointer) {
    return {std::move(pointer), std::nullopt};
}

inline nlohmann::json edited(nlohmann::json json, const std::vector<Edit>& edits) {
    for (const auto& edit : edits) {
        nlohmann::json::json_pointer pointer(edit.pointer);
        if (edit.value) {
            json[pointer] = *edit.value;
        } else {
            json[pointer.parent_pointer()].erase(pointer.back());
        }
    }
    return json;
}

/// A list page holding the items under key, decoded the way the client does.
template <typename T>
std::vector<T> decodeItems(const std::string& key, const nlohmann::json& items) {
    nlohmann::json page = {{key, items}};
    return JSON::decodePage<T>(key, page.dump()).items;
}

/// The one item of a list page holding only it, decoded the way the client does.
template <typename T>
T decodeItem(const std::string& key, const nlohmann::json& item) {
    return decodeItems<T>(key, nlohmann::json::array({item})).at(0);
}

/// The description of the decoding error that reading one item in a page gives; fails the test
/// when the item decodes or the error is of another kind.
template <typename T>
std::string pageFailure(const std::string& key, const nlohmann::json& item) {
    nlohmann::json page = {{key, nlohmann::json::array({item})}};
    try {
        JSON::decodePage<T>(key, page.dump());
    } catch (const HetznerError& error) {
        EXPECT_EQ(error.kind(), HetznerError::Kind::decoding);
        return error.text();
    }
    ADD_FAILURE() << "decoded without failure";
    return {};
}

/// The description of the decoding error of one document read as T.
template <typename T>
std::string decodeFailure(const nlohmann::json& json) {
    try {
        JSON::decode<T>(json.dump());
    } catch (const HetznerError& error) {
        EXPECT_EQ(error.kind(), HetznerError::Kind::decoding);
        return error.text();
    }
    ADD_FAILURE() << "decoded without failure";
    return {};
}

/// A failure case of a table: edits to the fixture and the start of the description expected
/// (kind and path), or a fragment it must hold.
struct FailureCase {
    std::string name;
    std::vector<Edit> edits;
    std::string expected;
};

inline std::ostream& operator<<(std::ostream& out, const FailureCase& c) {
    return out << c.name;
}

/// Reads `item` edited by each case as the one item of a list page under `key`, and expects the
/// description of its failure to begin with the case's expected text.
template <typename T>
void expectPageFailures(const std::string& key, const nlohmann::json& item,
                        const std::vector<FailureCase>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string description = pageFailure<T>(key, edited(item, c.edits));
        EXPECT_EQ(description.rfind(c.expected, 0), 0u) << description;
    }
}

inline Instant utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    using namespace std::chrono;
    return Instant(
        sys_days(year(y) / month(static_cast<unsigned>(mo)) / day(static_cast<unsigned>(d))) +
        hours(h) + minutes(mi) + seconds(s));
}

}  // namespace fernhold::testing
