#pragma once

#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "fernhold/support/Decimal.h"
#include "fernhold/support/Instant.h"
#include "fernhold/support/JsonFwd.h"

namespace fernhold {

/// A failure to read a JSON document into a record: the kind of failure, the path of the member
/// where it happened ("servers[3].created") and a description.
class DecodingError : public std::exception {
public:
    enum class Kind { dataCorrupted, keyNotFound, valueNotFound, typeMismatch };

    DecodingError(Kind kind, std::string path, std::string detail);

    Kind kind() const { return kind_; }
    const std::string& path() const { return path_; }
    const std::string& detail() const { return detail_; }
    /// The whole description, naming the kind in plain words, the path and the detail:
    /// 'Wrong type at "servers[0].id": Expected an integer but found "7"', or "at the top level"
    /// for the document itself.
    const std::string& description() const { return description_; }
    const char* what() const noexcept override { return description_.c_str(); }

private:
    Kind kind_;
    std::string path_;
    std::string detail_;
    std::string description_;
};

/// An instant as a JSON value in the given date form: the text of formatIso8601, or a number of
/// seconds since 1970 or since 2001-01-01 00:00 UTC. Both numbers read back to the same instant,
/// to the microsecond, for instants within 2^33 seconds of their epoch.
nlohmann::ordered_json encodeDate(Instant instant, DateStrategy dates);

class JsonDocument;

/// Reads one JSON value into records; every failure names the path of the member that failed.
/// Required members that are missing, null or of the wrong type fail; optional members are absent
/// when missing or null. Records read their keys in their documented order, which decides which
/// failure is reported first.
///
/// The text is parsed by simdjson into a document that every reader made from it shares, so a
/// reader stays valid on its own. A reader holds only its place in that document: the path is
/// spelled out from the document when a failure needs it, not for every member and element read. A
/// record type T takes part by declaring `void fromJson(const JsonReader&, T&)` in its own
/// namespace; `value<T>()` then finds it.
class JsonReader {
public:
    /// Parses JSON text; a syntax error becomes a DecodingError with an empty path.
    static JsonReader parse(std::string_view text, DateStrategy dates = DateStrategy::iso8601);
    /// The JSON value of a text, for code that keeps and edits the document itself (the settings
    /// file, a release feed): none when the text is not JSON or is nested deeper than maxDepth.
    /// The depth is checked before nlohmann's parser, which recurses, sees the text.
    static std::optional<nlohmann::ordered_json> parseValue(std::string_view text);
    /// Reads a value built in memory (settings, test fixtures). A value nested deeper than a parsed
    /// text may be fails like such a text, with a DecodingError, before anything is read.
    explicit JsonReader(const nlohmann::json& value, DateStrategy dates = DateStrategy::iso8601);
    explicit JsonReader(const nlohmann::ordered_json& value,
                        DateStrategy dates = DateStrategy::iso8601);

    /// Where this value sits in the document: "servers[3].created", empty for the document itself.
    /// Found by a walk from the root, so meant for failures and diagnostics, not for every read.
    std::string path() const;
    /// A required member: fails with keyNotFound when missing and valueNotFound when null. This
    /// value must be an object.
    JsonReader member(std::string_view key) const;
    /// An optional member: absent when missing or null. This value must be an object.
    std::optional<JsonReader> optionalMember(std::string_view key) const;
    /// An element of this array. Reaching element i walks past the ones before it: to read them
    /// all, use elements().
    JsonReader element(std::size_t index) const;
    /// Every element of this array, in order.
    std::vector<JsonReader> elements() const;
    /// Calls f(index, reader) for each element of this array, in order. The reader is one object
    /// moved from element to element: copy it to keep an element beyond the call.
    template <typename F>
    void forEachElement(F&& f) const {
        using Visitor = std::remove_reference_t<F>;
        visitElements(const_cast<void*>(static_cast<const void*>(std::addressof(f))),
                      [](void* visitor, std::size_t index, const JsonReader& child) {
                          (*static_cast<Visitor*>(visitor))(index, child);
                      });
    }

    /// Fails unless this value is an object / an array.
    void expectObject() const;
    void expectArray() const;
    std::size_t size() const;

    /// This value as T. Built in: std::string, std::string_view (the text inside the document,
    /// valid while a reader of the document lives), bool, std::int64_t, int, double, Instant (by
    /// the date strategy), Decimal (from a decimal text). Other types through their fromJson.
    template <typename T>
    T value() const;

    /// This value as an enumeration from its raw text, read with parse; a text that parse does not
    /// know fails with a description naming what was expected and the text.
    template <typename E>
    E enumeration(std::optional<E> (*parse)(std::string_view), std::string_view what) const {
        std::string text = readString();
        if (auto parsed = parse(text)) {
            return *parsed;
        }
        failUnknown(what, text);
    }

    /// A JSON number as an exact decimal: integers digit for digit, other numbers by the shortest
    /// text that reads back as the same double. A number beyond the decimal's exponent range
    /// (Decimal::checkedFromDouble) fails rather than read as zero.
    Decimal numberAsDecimal() const;

    /// A required member as T.
    template <typename T>
    T get(std::string_view key) const {
        return member(key).value<T>();
    }
    /// An optional member as T; a present member of the wrong type still fails.
    template <typename T>
    std::optional<T> getOptional(std::string_view key) const {
        if (auto child = optionalMember(key)) {
            return child->value<T>();
        }
        return std::nullopt;
    }

    /// This array with every element read as T, in order; one bad element fails the whole.
    template <typename T>
    std::vector<T> array() const {
        std::vector<T> out;
        out.reserve(size());
        forEachElement(
            [&](std::size_t, const JsonReader& child) { out.push_back(child.value<T>()); });
        return out;
    }
    /// A required member read as an array of T.
    template <typename T>
    std::vector<T> getArray(std::string_view key) const {
        return member(key).array<T>();
    }
    /// An optional member read as an array of T: absent when missing or null.
    template <typename T>
    std::optional<std::vector<T>> getOptionalArray(std::string_view key) const {
        if (auto child = optionalMember(key)) {
            return child->array<T>();
        }
        return std::nullopt;
    }

    /// This object with every member read as T, keyed by member name; one bad member fails the
    /// whole.
    template <typename T>
    std::map<std::string, T> map() const {
        std::map<std::string, T> out;
        forEachMember([&](const std::string& key, const JsonReader& child) {
            out.insert_or_assign(key, child.value<T>());
        });
        return out;
    }
    /// A required member read as an object of T.
    template <typename T>
    std::map<std::string, T> getMap(std::string_view key) const {
        return member(key).map<T>();
    }

    /// Calls f(key, reader) for each member of this object, in the document's order. The reader
    /// is one object moved from member to member: copy it to keep a member beyond the call.
    template <typename F>
    void forEachMember(F&& f) const {
        using Visitor = std::remove_reference_t<F>;
        visitMembers(const_cast<void*>(static_cast<const void*>(std::addressof(f))),
                     [](void* visitor, const std::string& key, const JsonReader& child) {
                         (*static_cast<Visitor*>(visitor))(key, child);
                     });
    }

    /// Fails with a dataCorrupted error at this value's path.
    [[noreturn]] void fail(std::string description) const;
    /// Fails with a dataCorrupted error at the path of one of this object's members.
    [[noreturn]] void failAt(std::string_view key, std::string description) const;
    [[noreturn]] void typeMismatch(std::string_view expected) const;
    /// Fails with a dataCorrupted error for a text that names nothing known: 'Unknown <what>
    /// "<text>"'.
    [[noreturn]] void failUnknown(std::string_view what, std::string_view text) const;

    /// How deep a text or value may nest: one object or array inside another counts one level.
    static constexpr std::size_t maxDepth = 1024;

    /// The parser's handle of one value: 16 bytes, copied freely, only read in the source file.
    struct Handle {
        alignas(8) unsigned char bytes[16];
    };

private:
    JsonReader(std::shared_ptr<const JsonDocument> document, Handle value, DateStrategy dates);
    std::string childPath(std::string_view key) const;
    /// forEachMember without a template: `visit(visitor, key, child)` for each member.
    using MemberVisit = void (*)(void* visitor, const std::string& key, const JsonReader& child);
    void visitMembers(void* visitor, MemberVisit visit) const;
    /// forEachElement without a template: `visit(visitor, index, child)` for each element.
    using ElementVisit = void (*)(void* visitor, std::size_t index, const JsonReader& child);
    void visitElements(void* visitor, ElementVisit visit) const;

    std::string readString() const;
    std::string_view readStringView() const;
    bool readBool() const;
    std::int64_t readInt64() const;
    double readDouble() const;
    Instant readInstant() const;
    Decimal readDecimal() const;

    std::shared_ptr<const JsonDocument> document_;
    Handle value_;
    DateStrategy dates_;
};

template <typename T>
T JsonReader::value() const {
    if constexpr (std::is_same_v<T, std::string>) {
        return readString();
    } else if constexpr (std::is_same_v<T, std::string_view>) {
        return readStringView();
    } else if constexpr (std::is_same_v<T, bool>) {
        return readBool();
    } else if constexpr (std::is_same_v<T, std::int64_t>) {
        return readInt64();
    } else if constexpr (std::is_same_v<T, int>) {
        std::int64_t wide = readInt64();
        if (wide < INT32_MIN || wide > INT32_MAX) {
            fail("Number " + std::to_string(wide) + " is outside the 32-bit integer range");
        }
        return static_cast<int>(wide);
    } else if constexpr (std::is_same_v<T, double>) {
        return readDouble();
    } else if constexpr (std::is_same_v<T, Instant>) {
        return readInstant();
    } else if constexpr (std::is_same_v<T, Decimal>) {
        return readDecimal();
    } else {
        T out{};
        fromJson(*this, out);
        return out;
    }
}

}  // namespace fernhold
