#include "fernhold/support/JsonReader.h"

#include <simdjson.h>

#include <atomic>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <type_traits>

#include "fernhold/support/Iso8601.h"
#include "fernhold/support/Quoting.h"

namespace fernhold {

using Element = simdjson::dom::element;
using simdjson::dom::element_type;

/// One parsed text: the parser owns the tape that every element points into.
class JsonDocument {
public:
    simdjson::dom::parser parser;
    Element root;
};

namespace {

static_assert(sizeof(Element) == sizeof(JsonReader::Handle));
static_assert(std::is_trivially_copyable_v<Element>);
static_assert(JsonReader::maxDepth == simdjson::DEFAULT_MAX_DEPTH);

Element toElement(const JsonReader::Handle& handle) {
    return std::bit_cast<Element>(handle);
}

/// The object or array behind an element already known to be one.
simdjson::dom::object asObject(const Element& node) {
    simdjson::dom::object object;
    [[maybe_unused]] auto error = node.get_object().get(object);
    return object;
}

simdjson::dom::array asArray(const Element& node) {
    simdjson::dom::array array;
    [[maybe_unused]] auto error = node.get_array().get(array);
    return array;
}

JsonReader::Handle toHandle(const Element& value) {
    return std::bit_cast<JsonReader::Handle>(value);
}

// An element is a small handle of one value of its document, copied freely: copies of it are
// equal byte for byte, and handles of two values differ. That is how a reader's value is found
// again in its document when its path is asked for.
static_assert(std::has_unique_object_representations_v<Element>);

bool sameElement(const Element& a, const Element& b) {
    return std::memcmp(&a, &b, sizeof(Element)) == 0;
}

/// Adds a member's key to a path: "a.b", or just "b" after an empty path.
void jsonReaderAppendKey(std::string& path, std::string_view key) {
    if (!path.empty()) {
        path.push_back('.');
    }
    path.append(key);
}

void jsonReaderAppendIndex(std::string& path, std::size_t index) {
    path.push_back('[');
    path.append(std::to_string(index));
    path.push_back(']');
}

/// Extends path to target, a value inside node, in the order of the document: true when found,
/// else path is left as it was. Nesting is at most maxDepth deep, which bounds the recursion.
bool extendPathTo(const Element& node, const Element& target, std::string& path) {
    if (sameElement(node, target)) {
        return true;
    }
    const std::size_t kept = path.size();
    if (node.type() == element_type::OBJECT) {
        for (auto field : asObject(node)) {
            jsonReaderAppendKey(path, field.key);
            if (extendPathTo(field.value, target, path)) {
                return true;
            }
            path.resize(kept);
        }
    } else if (node.type() == element_type::ARRAY) {
        std::size_t index = 0;
        for (auto child : asArray(node)) {
            jsonReaderAppendIndex(path, index++);
            if (extendPathTo(child, target, path)) {
                return true;
            }
            path.resize(kept);
        }
    }
    return false;
}

/// The path from root down to target, a value of the same document: the members and indexes a
/// reader went through to reach it. Every value has one place in the tree (with repeated keys a
/// member lookup takes the first, which is the one met first here too). Found by a walk through
/// the document, so it costs a failure, not a read.
std::string pathWithin(const Element& root, const Element& target) {
    std::string path;
    if (!extendPathTo(root, target, path)) {
        path.clear();  // Not inside root: cannot happen for a reader's own document.
    }
    return path;
}

/// The kind of a failure in plain words, the start of every description.
std::string_view kindName(DecodingError::Kind kind) {
    switch (kind) {
        case DecodingError::Kind::dataCorrupted:
            return "Invalid value";
        case DecodingError::Kind::keyNotFound:
            return "Missing member";
        case DecodingError::Kind::valueNotFound:
            return "Missing value";
        case DecodingError::Kind::typeMismatch:
            return "Wrong type";
    }
    return "Invalid value";
}

/// The text once more with every integer beyond the 64-bit range written as a double. JSON sets
/// no limit on integers, so such a number must fail only the member that reads it (or nothing
/// under a key that no record reads), not the whole text. Absent when the text is not valid JSON,
/// holds a number beyond the range of a double, or nests deeper than the parser allows.
std::optional<std::string> withWideIntegersAsDoubles(std::string_view text) {
    bool readable = true;
    auto check = [&](int depth, nlohmann::ordered_json::parse_event_t event,
                     nlohmann::ordered_json& parsed) {
        if (depth > static_cast<int>(simdjson::DEFAULT_MAX_DEPTH) ||
            (event == nlohmann::ordered_json::parse_event_t::value && parsed.is_number_float() &&
             !std::isfinite(parsed.get<double>()))) {
            readable = false;
        }
        return true;
    };
    try {
        nlohmann::ordered_json value = nlohmann::ordered_json::parse(text, check, false);
        if (!readable || value.is_discarded()) {
            return std::nullopt;
        }
        return value.dump();
    } catch (const nlohmann::ordered_json::exception&) {
        return std::nullopt;
    }
}

/// What is wrong with a text the parser refused, in our words.
std::string_view syntaxProblem(simdjson::error_code error) {
    switch (error) {
        case simdjson::EMPTY:
            return "the text is empty";
        case simdjson::DEPTH_ERROR:
            return "it nests more than 1024 arrays or objects";
        case simdjson::NUMBER_ERROR:
            return "a number is out of range";
        case simdjson::UTF8_ERROR:
            return "the text is not UTF-8";
        case simdjson::UNESCAPED_CHARS:
            return "a string holds an unescaped control character";
        case simdjson::UNCLOSED_STRING:
            return "a string is not closed";
        case simdjson::STRING_ERROR:
            return "a string has an invalid escape";
        case simdjson::T_ATOM_ERROR:
        case simdjson::F_ATOM_ERROR:
        case simdjson::N_ATOM_ERROR:
            return "a word other than true, false or null";
        case simdjson::CAPACITY:
        case simdjson::MEMALLOC:
            return "the text is too large";
        default:
            return "misplaced or missing punctuation";
    }
}

/// The nesting depth of a value built in memory, counted without recursion: a scalar is 0, an
/// array or object one more than its deepest element. Stops counting past limit.
template <typename Json>
std::size_t depthOf(const Json& value, std::size_t limit) {
    std::vector<std::pair<const Json*, std::size_t>> pending{{&value, 0}};
    std::size_t deepest = 0;
    while (!pending.empty()) {
        auto [node, depth] = pending.back();
        pending.pop_back();
        if (!node->is_structured()) {
            continue;
        }
        deepest = std::max(deepest, depth + 1);
        if (deepest > limit) {
            return deepest;
        }
        for (const auto& child : *node) {
            pending.emplace_back(&child, depth + 1);
        }
    }
    return deepest;
}

/// The text of a value built in memory, refused like a parsed text when it nests too deeply
/// (writing it out would recurse once per level).
template <typename Json>
std::string checkedText(const Json& value) {
    if (depthOf(value, JsonReader::maxDepth) > JsonReader::maxDepth) {
        throw DecodingError(DecodingError::Kind::dataCorrupted, "",
                            "Not valid JSON: " + std::string(syntaxProblem(simdjson::DEPTH_ERROR)));
    }
    return value.dump();
}

/// A short form of a scalar for error texts: its JSON text, cut after 40 characters; the kind
/// for an array or object.
std::string preview(const Element& value) {
    switch (value.type()) {
        case element_type::OBJECT:
            return "an object";
        case element_type::ARRAY:
            return "an array";
        default:
            break;
    }
    std::string text = simdjson::minify(value);
    if (text.size() > 40) {
        text.resize(40);
        text += "...";
    }
    return text;
}

/// A document to parse into. Each thread keeps the last one it parsed and parses into it again
/// once no reader holds it any more: the parser keeps its buffers, sized for the largest text it
/// has read, instead of allocating and touching new ones for every text. A document that readers
/// still hold is left to them, and the thread starts a new one.
std::shared_ptr<JsonDocument> freeDocument() {
    thread_local std::shared_ptr<JsonDocument> last;
    if (!last || last.use_count() != 1) {
        last = std::make_shared<JsonDocument>();
    } else {
        // The last reader let go on any thread: what it read comes before what is parsed now.
        std::atomic_thread_fence(std::memory_order_acquire);
    }
    return last;
}

std::shared_ptr<JsonDocument> parseDocument(std::string_view text) {
    auto document = freeDocument();
    auto result = document->parser.parse(text.data(), text.size(), true);
    if (result.error() == simdjson::NUMBER_ERROR) {
        if (auto widened = withWideIntegersAsDoubles(text)) {
            result = document->parser.parse(widened->data(), widened->size(), true);
        }
    }
    if (result.error()) {
        throw DecodingError(DecodingError::Kind::dataCorrupted, "",
                            "Not valid JSON: " + std::string(syntaxProblem(result.error())));
    }
    document->root = result.value_unsafe();
    return document;
}

/// The text of a number as written by the shortest round trip.
std::string numberText(const Element& value) {
    switch (value.type()) {
        case element_type::INT64:
            return std::to_string(value.get_int64().value_unsafe());
        case element_type::UINT64:
            return std::to_string(value.get_uint64().value_unsafe());
        default: {
            char buffer[64];
            auto result =
                std::to_chars(buffer, buffer + sizeof buffer, value.get_double().value_unsafe());
            return std::string(buffer, result.ptr);
        }
    }
}

}  // namespace

DecodingError::DecodingError(Kind kind, std::string path, std::string detail)
    : kind_(kind), path_(std::move(path)), detail_(std::move(detail)) {
    description_ = std::string(kindName(kind_)) +
                   (path_.empty() ? std::string(" at the top level") : " at " + quotedText(path_)) +
                   ": " + detail_;
}

JsonReader::JsonReader(std::shared_ptr<const JsonDocument> document, Handle value,
                       DateStrategy dates)
    : document_(std::move(document)), value_(value), dates_(dates) {}

JsonReader JsonReader::parse(std::string_view text, DateStrategy dates) {
    auto document = parseDocument(text);
    Handle root = toHandle(document->root);
    return JsonReader(std::move(document), root, dates);
}

std::optional<nlohmann::ordered_json> JsonReader::parseValue(std::string_view text) {
    try {
        parse(text);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    auto value = nlohmann::ordered_json::parse(text, nullptr, false);
    if (value.is_discarded()) {
        return std::nullopt;
    }
    return value;
}

JsonReader::JsonReader(const nlohmann::json& value, DateStrategy dates)
    : JsonReader(parse(checkedText(value), dates)) {}

JsonReader::JsonReader(const nlohmann::ordered_json& value, DateStrategy dates)
    : JsonReader(parse(checkedText(value), dates)) {}

std::string JsonReader::path() const {
    return pathWithin(document_->root, toElement(value_));
}

std::string JsonReader::childPath(std::string_view key) const {
    std::string out = path();
    jsonReaderAppendKey(out, key);
    return out;
}

JsonReader JsonReader::member(std::string_view key) const {
    expectObject();
    auto found = asObject(toElement(value_)).at_key(key);
    if (found.error()) {
        throw DecodingError(DecodingError::Kind::keyNotFound, childPath(key),
                            "No member " + quotedText(key));
    }
    if (found.value_unsafe().is_null()) {
        throw DecodingError(DecodingError::Kind::valueNotFound, childPath(key),
                            "Member " + quotedText(key) + " is null");
    }
    return JsonReader(document_, toHandle(found.value_unsafe()), dates_);
}

std::optional<JsonReader> JsonReader::optionalMember(std::string_view key) const {
    expectObject();
    auto found = asObject(toElement(value_)).at_key(key);
    if (found.error() || found.value_unsafe().is_null()) {
        return std::nullopt;
    }
    return JsonReader(document_, toHandle(found.value_unsafe()), dates_);
}

JsonReader JsonReader::element(std::size_t index) const {
    expectArray();
    auto found = asArray(toElement(value_)).at(index);
    if (found.error()) {
        std::string past = path();
        jsonReaderAppendIndex(past, index);
        throw DecodingError(DecodingError::Kind::valueNotFound, std::move(past),
                            "Index " + std::to_string(index) + " is past the end of an array of " +
                                std::to_string(asArray(toElement(value_)).size()) + " elements");
    }
    return JsonReader(document_, toHandle(found.value_unsafe()), dates_);
}

std::vector<JsonReader> JsonReader::elements() const {
    expectArray();
    auto array = asArray(toElement(value_));
    std::vector<JsonReader> out;
    out.reserve(array.size());
    for (auto child : array) {
        out.push_back(JsonReader(document_, toHandle(child), dates_));
    }
    return out;
}

void JsonReader::visitElements(void* visitor, ElementVisit visit) const {
    expectArray();
    // One reader for every element: its place changes, its share of the document does not.
    JsonReader child(document_, value_, dates_);
    std::size_t index = 0;
    for (auto element : asArray(toElement(value_))) {
        child.value_ = toHandle(element);
        visit(visitor, index++, child);
    }
}

void JsonReader::visitMembers(void* visitor, MemberVisit visit) const {
    expectObject();
    JsonReader child(document_, value_, dates_);
    // One key for every member too: a long key is not a new allocation each time.
    std::string key;
    for (auto field : asObject(toElement(value_))) {
        key.assign(field.key);
        child.value_ = toHandle(field.value);
        visit(visitor, key, child);
    }
}

void JsonReader::expectObject() const {
    if (!toElement(value_).is_object()) {
        typeMismatch("an object");
    }
}

void JsonReader::expectArray() const {
    if (!toElement(value_).is_array()) {
        typeMismatch("an array");
    }
}

std::size_t JsonReader::size() const {
    Element node = toElement(value_);
    if (node.is_array()) {
        return asArray(node).size();
    }
    if (node.is_object()) {
        return asObject(node).size();
    }
    return 0;
}

void JsonReader::fail(std::string description) const {
    throw DecodingError(DecodingError::Kind::dataCorrupted, path(), std::move(description));
}

void JsonReader::failAt(std::string_view key, std::string description) const {
    throw DecodingError(DecodingError::Kind::dataCorrupted, childPath(key), std::move(description));
}

void JsonReader::typeMismatch(std::string_view expected) const {
    Element node = toElement(value_);
    if (node.is_null()) {
        throw DecodingError(DecodingError::Kind::valueNotFound, path(),
                            "Expected " + std::string(expected) + " but found null");
    }
    throw DecodingError(DecodingError::Kind::typeMismatch, path(),
                        "Expected " + std::string(expected) + " but found " + preview(node));
}

void JsonReader::failUnknown(std::string_view what, std::string_view text) const {
    fail("Unknown " + std::string(what) + " " + quotedText(text));
}

std::string JsonReader::readString() const {
    return std::string(readStringView());
}

std::string_view JsonReader::readStringView() const {
    auto text = toElement(value_).get_string();
    if (text.error()) {
        typeMismatch("a string");
    }
    return text.value_unsafe();
}

bool JsonReader::readBool() const {
    auto flag = toElement(value_).get_bool();
    if (flag.error()) {
        typeMismatch("a boolean");
    }
    return flag.value_unsafe();
}

std::int64_t JsonReader::readInt64() const {
    Element node = toElement(value_);
    switch (node.type()) {
        case element_type::INT64:
            return node.get_int64().value_unsafe();
        case element_type::UINT64:
            fail("Number " + numberText(node) + " is outside the 64-bit integer range");
        case element_type::DOUBLE: {
            double d = node.get_double().value_unsafe();
            // A number written with a fraction or exponent is accepted when it is a whole number.
            if (std::isfinite(d) && d == std::trunc(d) && d >= -9.2233720368547758e18 &&
                d < 9.2233720368547758e18) {
                return static_cast<std::int64_t>(d);
            }
            fail("Number " + numberText(node) + " is not an integer");
        }
        default:
            typeMismatch("an integer");
    }
}

double JsonReader::readDouble() const {
    auto number = toElement(value_).get_double();
    if (number.error()) {
        typeMismatch("a number");
    }
    return number.value_unsafe();
}

Instant JsonReader::readInstant() const {
    switch (dates_) {
        case DateStrategy::iso8601: {
            auto text = toElement(value_).get_string();
            if (text.error()) {
                typeMismatch("a date text");
            }
            if (auto instant = parseIso8601(text.value_unsafe())) {
                return *instant;
            }
            fail("Invalid date " + std::string(text.value_unsafe()));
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
            fail("Date " + numberText(toElement(value_)) + " is out of range");
        }
    }
    fail("Unknown date form");
}

Decimal JsonReader::readDecimal() const {
    auto text = toElement(value_).get_string();
    if (text.error()) {
        typeMismatch("a decimal text");
    }
    if (auto decimal = Decimal::parse(text.value_unsafe())) {
        return *decimal;
    }
    fail("Invalid decimal " + std::string(text.value_unsafe()));
}

Decimal JsonReader::numberAsDecimal() const {
    Element node = toElement(value_);
    if (!node.is_number()) {
        typeMismatch("a number");
    }
    if (node.type() == element_type::DOUBLE) {
        if (auto decimal = Decimal::checkedFromDouble(node.get_double().value_unsafe())) {
            return *decimal;
        }
        fail("Number " + numberText(node) + " is outside the range of an exact decimal");
    }
    return Decimal::parse(numberText(node)).value_or(Decimal());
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
