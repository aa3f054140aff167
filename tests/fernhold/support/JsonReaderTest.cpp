/*
 * Reads JSON text and in-memory values through JsonReader and checks the results, above all the
 * failures: their kind, the path to the member or element at fault and the exact wording. Tables
 * pair a small read with its expected error, and failure() turns the thrown error into a value to
 * compare. Further tests cover how long readers and their documents stay valid, numbers at the
 * edges of the integer and decimal ranges, and the nesting limit shared by text and values. Colour
 * and Pixel stand in for an application's enumeration and record.
 */
#include "fernhold/support/JsonReader.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "fernhold/support/JsonWriter.h"

namespace fernhold {
namespace {

enum class Colour { red, green };

// An unknown text gives nullopt instead of throwing, which leaves it to the reader to raise the
// error with the path it knows.
std::optional<Colour> parseColour(std::string_view text) {
    if (text == "red") {
        return Colour::red;
    }
    if (text == "green") {
        return Colour::green;
    }
    return std::nullopt;
}

struct Pixel {
    std::int64_t x = 0;
    Colour colour = Colour::red;
};

// This overload lets getArray<Pixel> read records. x is read before colour, so a record that lacks
// x fails on x whatever its colour.
void fromJson(const JsonReader& reader, Pixel& value) {
    value.x = reader.get<std::int64_t>("x");
    // The second argument is the noun used in the error, as in: Unknown colour "blue".
    value.colour = reader.member("colour").enumeration(parseColour, "colour");
}

/// The failure of a read, or a note that it succeeded.
DecodingError failure(const std::function<void()>& read) {
    try {
        read();
    } catch (const DecodingError& error) {
        return error;
    }
    return DecodingError(DecodingError::Kind::dataCorrupted, "<none>", "read succeeded");
}

// Shared input with deliberate faults: big is 2^64 - 1 and id is 2^63, both above the signed
// 64-bit maximum; the second pixel has an unknown colour and the third has no x; one nested list
// ends in a string. Tests depend on these exact places, so an edit here shifts expected paths.
const char* document = R"({
    "name": "box",
    "count": 3,
    "big": 18446744073709551615,
    "ratio": 0.5,
    "flag": true,
    "none": null,
    "pixels": [{"x": 1, "colour": "red"}, {"x": 2, "colour": "blue"}, {"colour": "green"}],
    "nested": {"list": [[1, 2], [3, "four"]], "key with space": {"a.b": 5}},
    "id": 9223372036854775808
})";

TEST(JsonReaderTest, FailuresNameTheKindThePathAndTheOffendingValue) {
    // Each call parses the document anew, so the cases share no reader and can run in any order.
    const auto reader = [] { return JsonReader::parse(document); };
    struct Case {
        const char* name;
        std::function<void()> read;
        DecodingError::Kind kind;
        std::string path;
        std::string description;
    };
    // The kind separates four situations: the key is absent, the value is null or the index too
    // large, the value has another JSON type, or the type fits but the content does not. For
    // example, 0.5 read as an integer is corrupt data and not a type mismatch, since it is a
    // number. Syntax errors have an empty path and are reported at the top level.
    const Case cases[] = {
        {"missing member", [&] { reader().get<std::string>("title"); },
         DecodingError::Kind::keyNotFound, "title",
         R"(Missing member at "title": No member "title")"},
        {"null member", [&] { reader().get<bool>("none"); }, DecodingError::Kind::valueNotFound,
         "none", R"(Missing value at "none": Member "none" is null)"},
        {"string for a number", [&] { reader().get<double>("name"); },
         DecodingError::Kind::typeMismatch, "name",
         R"(Wrong type at "name": Expected a number but found "box")"},
        {"object for a string", [&] { reader().get<std::string>("nested"); },
         DecodingError::Kind::typeMismatch, "nested",
         R"(Wrong type at "nested": Expected a string but found an object)"},
        {"element of a nested array",
         [&] { reader().member("nested").member("list").element(1).array<std::int64_t>(); },
         DecodingError::Kind::typeMismatch, "nested.list[1][1]",
         R"(Wrong type at "nested.list[1][1]": Expected an integer but found "four")"},
        {"keys are written as they are",
         [&] { reader().member("nested").member("key with space").get<std::string>("a.b"); },
         DecodingError::Kind::typeMismatch, "nested.key with space.a.b",
         R"(Wrong type at "nested.key with space.a.b": Expected a string but found 5)"},
        {"unknown enumeration text", [&] { reader().getArray<Pixel>("pixels"); },
         DecodingError::Kind::dataCorrupted, "pixels[1].colour",
         R"(Invalid value at "pixels[1].colour": Unknown colour "blue")"},
        {"index past the end", [&] { reader().member("pixels").element(5); },
         DecodingError::Kind::valueNotFound, "pixels[5]",
         R"(Missing value at "pixels[5]": Index 5 is past the end of an array of 3 elements)"},
        {"over 32 bits", [&] { JsonReader::parse(R"({"n": 3000000000})").get<int>("n"); },
         DecodingError::Kind::dataCorrupted, "n",
         R"(Invalid value at "n": Number 3000000000 is outside the 32-bit integer range)"},
        {"fraction for an integer", [&] { reader().get<std::int64_t>("ratio"); },
         DecodingError::Kind::dataCorrupted, "ratio",
         R"(Invalid value at "ratio": Number 0.5 is not an integer)"},
        {"syntax", [] { JsonReader::parse(R"({"a": 1,)"); }, DecodingError::Kind::dataCorrupted, "",
         "Invalid value at the top level: Not valid JSON: misplaced or missing punctuation"},
        {"empty text", [] { JsonReader::parse(""); }, DecodingError::Kind::dataCorrupted, "",
         "Invalid value at the top level: Not valid JSON: the text is empty"},
        {"date text", [] { JsonReader::parse(R"({"at": "soon"})").get<Instant>("at"); },
         DecodingError::Kind::dataCorrupted, "at", R"(Invalid value at "at": Invalid date soon)"},
        {"decimal text", [] { JsonReader::parse(R"({"v": "1,5"})").get<Decimal>("v"); },
         DecodingError::Kind::dataCorrupted, "v", R"(Invalid value at "v": Invalid decimal 1,5)"},
        {"control characters are escaped",
         [] {
             // The raw string leaves the escapes to the JSON parser, so the value really holds a
             // newline and the character U+0001. The message must show them escaped again, which
             // keeps it on one line.
             JsonReader::parse(R"({"c": "a\nb\u0001"})")
                 .member("c")
                 .enumeration(parseColour, "colour");
         },
         DecodingError::Kind::dataCorrupted, "c",
         R"(Invalid value at "c": Unknown colour "a\nb\u0001")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DecodingError error = failure(c.read);
        EXPECT_EQ(error.kind(), c.kind);
        EXPECT_EQ(error.path(), c.path);
        EXPECT_EQ(error.description(), c.description);
        // Code that catches plain std::exception gets the same full text through what().
        EXPECT_STREQ(error.what(), c.description.c_str());
    }
}

TEST(JsonReaderTest, DeepPathsAreSpelledOutMemberByMemberAndIndexByIndex) {
    // A list of 1001 records in which only the last one is broken.
    std::string longList = R"({"servers": [)";
    // The 1000 sound records each end in a comma, and the broken one is appended after the loop
    // without one. Its index is therefore 1000, not 1001.
    for (int i = 0; i < 1000; ++i) {
        longList += R"({"x": )" + std::to_string(i) + R"(, "colour": "red"}, )";
    }
    longList += R"({"x": 1000, "colour": "mauve"}]})";
    // An integer as deep as the parser takes it, under 1023 arrays, each the second element of the
    // one around it.
    std::string deepest;
    std::string deepestPath;
    // Starting at 1 makes 1023 rounds for a limit of 1024. Each round opens an array whose first
    // element is 0 and leaves its second place open for the next, so the path gains "[1]" every
    // time.
    for (std::size_t level = 1; level < JsonReader::maxDepth; ++level) {
        deepest += "[0, ";
        deepestPath += "[1]";
    }
    deepest += "7" + std::string(JsonReader::maxDepth - 1, ']');

    struct Case {
        const char* name;
        std::string text;
        std::function<void(const JsonReader&)> read;
        std::string path;
        std::string description;
    };
    // The paths follow simple rules: members are joined by dots, indexes stand in brackets without
    // a dot, and a top-level array starts with a bracket. So a.b[1][0].c[1].d mixes both forms,
    // and [0].x has a dot after the bracket.
    const Case cases[] = {
        {"arrays of arrays inside objects", R"({"a": {"b": [[], [{"c": [1, {"d": 5}]}]]}})",
         [](const JsonReader& r) {
             r.member("a").member("b").element(1).element(0).member("c").element(1).get<bool>("d");
         },
         "a.b[1][0].c[1].d", R"(Wrong type at "a.b[1][0].c[1].d": Expected a boolean but found 5)"},
        {"an array at the top level", R"([[1, 2], [3, "four"]])",
         [](const JsonReader& r) { r.elements()[1].array<std::int64_t>(); }, "[1][1]",
         R"(Wrong type at "[1][1]": Expected an integer but found "four")"},
        {"a member of an element of a top-level array", R"([{"x": "one"}])",
         [](const JsonReader& r) { r.element(0).get<std::int64_t>("x"); }, "[0].x",
         R"(Wrong type at "[0].x": Expected an integer but found "one")"},
        {"a scalar at the top level", "5", [](const JsonReader& r) { r.member("x"); }, "",
         "Wrong type at the top level: Expected an object but found 5"},
        {"the last of 1001 records", longList,
         [](const JsonReader& r) { r.getArray<Pixel>("servers"); }, "servers[1000].colour",
         R"(Invalid value at "servers[1000].colour": Unknown colour "mauve")"},
        {"element 1000 reached directly", longList,
         [](const JsonReader& r) { r.member("servers").element(1000).get<std::string>("x"); },
         "servers[1000].x", R"(Wrong type at "servers[1000].x": Expected a string but found 1000)"},
        {"index past the end of an inner array", R"({"a": [[1, 2]]})",
         [](const JsonReader& r) { r.member("a").element(0).element(2); }, "a[0][2]",
         R"(Missing value at "a[0][2]": Index 2 is past the end of an array of 2 elements)"},
        {"missing member of an element", R"({"a": [{}, {"y": 1}]})",
         [](const JsonReader& r) { r.member("a").element(1).get<int>("x"); }, "a[1].x",
         R"(Missing member at "a[1].x": No member "x")"},
        {"null member of an element", R"({"a": [{"x": null}]})",
         [](const JsonReader& r) { r.member("a").element(0).get<int>("x"); }, "a[0].x",
         R"(Missing value at "a[0].x": Member "x" is null)"},
        {"a failure named at a member", R"({"a": [{"x": 1}]})",
         [](const JsonReader& r) { r.member("a").element(0).failAt("x", "Too small"); }, "a[0].x",
         R"(Invalid value at "a[0].x": Too small)"},
        {"members read one by one", R"({"m": {"p": 1, "q": {"r": [true, "no"]}}})",
         [](const JsonReader& r) {
             r.member("m").forEachMember([](const std::string& key, const JsonReader& child) {
                 // Member p holds a number and is passed over; only q is read as a list of
                 // booleans, and its second element is the one that fails.
                 if (key == "q") {
                     child.getArray<bool>("r");
                 }
             });
         },
         "m.q.r[1]", R"(Wrong type at "m.q.r[1]": Expected a boolean but found "no")"},
        {"a repeated key, read by name", R"({"k": "first", "k": 2})",
         [](const JsonReader& r) { r.get<std::int64_t>("k"); }, "k",
         R"(Wrong type at "k": Expected an integer but found "first")"},
        {"the second of repeated keys", R"({"k": {"v": 1}, "k": {"v": "two"}})",
         [](const JsonReader& r) {
             // Both members named k are visited. The first holds 1 and reads well, the second
             // holds "two" and fails, though the path k.v looks the same for either. Reading by
             // name, as in the case before, takes the first.
             r.forEachMember(
                 [](const std::string&, const JsonReader& child) { child.get<std::int64_t>("v"); });
         },
         "k.v", R"(Wrong type at "k.v": Expected an integer but found "two")"},
        {"empty keys add nothing before the next key", R"({"": {"": {"x": "y"}}})",
         [](const JsonReader& r) { r.member("").member("").get<bool>("x"); }, "x",
         R"(Wrong type at "x": Expected a boolean but found "y")"},
        {"escaped keys as they read", R"({"a\"b": {"\u00e9": 1}})",
         [](const JsonReader& r) { r.member("a\"b").get<std::string>("\u00e9"); }, "a\"b.\u00e9",
         "Wrong type at \"a\\\"b.\u00e9\": Expected a string but found 1"},
        {"the deepest value a text may hold", deepest,
         [](const JsonReader& r) {
             // The reader is replaced by its own child 1023 times, so the final one must still
             // know the whole path after the readers it came from are gone.
             JsonReader node = r;
             for (std::size_t level = 1; level < JsonReader::maxDepth; ++level) {
                 node = node.element(1);
             }
             node.value<std::string>();
         },
         deepestPath, "Wrong type at \"" + deepestPath + "\": Expected a string but found 7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto reader = JsonReader::parse(c.text);
        // The document is parsed outside failure(), so a fault in the test's own text ends the
        // test instead of passing for the expected error.
        DecodingError error = failure([&] { c.read(reader); });
        EXPECT_EQ(error.path(), c.path);
        EXPECT_EQ(error.description(), c.description);
    }
}

TEST(JsonReaderTest, ReadersKnowTheirPathAfterTheReadersThatMadeThem) {
    // Children outlive their parents and the reader of the document itself.
    std::vector<JsonReader> rows =
        JsonReader::parse(document).member("nested").member("list").elements();
    // The parsed document and the reader for "nested" are temporaries that die at the end of this
    // statement. What remains must keep the document alive by itself.
    std::optional<JsonReader> inner =
        JsonReader::parse(document).member("nested").optionalMember("key with space");
    ASSERT_EQ(rows.size(), 2u);
    ASSERT_TRUE(inner);
    EXPECT_EQ(rows[1].path(), "nested.list[1]");
    // A child made now, after the parents are gone, still has to extend the full path.
    EXPECT_EQ(rows[1].element(0).path(), "nested.list[1][0]");
    EXPECT_EQ(inner->path(), "nested.key with space");
    EXPECT_EQ(inner->member("a.b").path(), "nested.key with space.a.b");
    EXPECT_EQ(JsonReader::parse(document).path(), "");
    EXPECT_EQ(failure([&] { rows[1].array<std::int64_t>(); }).description(),
              R"(Wrong type at "nested.list[1][1]": Expected an integer but found "four")");
    EXPECT_EQ(failure([&] { inner->get<bool>("a.b"); }).path(), "nested.key with space.a.b");
}

/// Equal values, repeated keys and empty containers at several places: each reader names its own.
TEST(JsonReaderTest, EqualValuesAreToldApartByTheirPlace) {
    // Equal values such as the two true elements, or the empty object and array that have no
    // content to tell them apart, would get the wrong path if a place were looked up by value.
    const std::string text =
        R"({"a": [true, true, {}, []], "b": {"c": true, "c": true, "d": {}, "e": []}, "f": true})";
    struct Case {
        const char* name;
        std::function<JsonReader(const JsonReader&)> reach;
        const char* path;
    };
    const Case cases[] = {
        {"second equal element", [](const JsonReader& r) { return r.member("a").element(1); },
         "a[1]"},
        {"empty object in an array", [](const JsonReader& r) { return r.member("a").element(2); },
         "a[2]"},
        {"empty array in an array", [](const JsonReader& r) { return r.member("a").element(3); },
         "a[3]"},
        {"first of a repeated key", [](const JsonReader& r) { return r.member("b").member("c"); },
         "b.c"},
        {"empty object in an object", [](const JsonReader& r) { return r.member("b").member("d"); },
         "b.d"},
        {"empty array in an object", [](const JsonReader& r) { return r.member("b").member("e"); },
         "b.e"},
        {"last member", [](const JsonReader& r) { return r.member("f"); }, "f"},
    };
    const JsonReader root = JsonReader::parse(text);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const JsonReader reader = c.reach(root);
        EXPECT_EQ(reader.path(), c.path);
        // None of the values reached is a string, so this read fails in every case and its error
        // must carry the same path as the reader.
        EXPECT_EQ(failure([&] { reader.value<std::string>(); }).path(), c.path);
    }
    std::vector<std::string> visited;
    root.member("b").forEachMember(
        [&](const std::string&, const JsonReader& child) { visited.push_back(child.path()); });
    // The repeated key appears twice: a visit goes through members in document order and does not
    // merge them.
    EXPECT_EQ(visited, (std::vector<std::string>{"b.c", "b.c", "b.d", "b.e"}));
}

// Copies of the readers handed to a callback are stored and used after the visit, which would
// break if they referred to state that the loop reuses for the next element.
TEST(JsonReaderTest, VisitedElementsAndMembersKeptBeyondTheVisitKeepTheirPlace) {
    const JsonReader list = JsonReader::parse(document).member("nested").member("list");
    std::vector<std::size_t> indexes;
    std::vector<JsonReader> kept;
    list.forEachElement([&](std::size_t index, const JsonReader& row) {
        indexes.push_back(index);
        kept.push_back(row);
    });
    EXPECT_EQ(indexes, (std::vector<std::size_t>{0, 1}));
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].array<std::int64_t>(), (std::vector<std::int64_t>{1, 2}));
    EXPECT_EQ(kept[1].path(), "nested.list[1]");
    // Reading a child from the kept copy shows that it still reaches the document, not just that
    // it remembers its path.
    EXPECT_EQ(kept[1].element(1).value<std::string>(), "four");

    // The document here is a temporary, so after this statement the copies in the vector are the
    // only readers left.
    std::vector<std::pair<std::string, JsonReader>> members;
    JsonReader::parse(document).member("nested").forEachMember(
        [&](const std::string& key, const JsonReader& member) {
            members.emplace_back(key, member);
        });
    ASSERT_EQ(members.size(), 2u);
    EXPECT_EQ(members[0].second.path(), "nested.list");
    EXPECT_EQ(members[1].second.path(), "nested.key with space");
    EXPECT_EQ(members[1].second.member("a.b").value<int>(), 5);

    // What is not an array fails before any element is visited, like elements().
    bool visited = false;
    auto notAList = failure([&] {
        JsonReader::parse(document).member("name").forEachElement(
            [&](std::size_t, const JsonReader&) { visited = true; });
    });
    EXPECT_FALSE(visited);
    EXPECT_EQ(notAList.description(), R"(Wrong type at "name": Expected an array but found "box")");
}

TEST(JsonReaderTest, DocumentsStillReadSurviveTheTextsParsedAfterThem) {
    // A thread parses each text into the last document it parsed when no reader holds that any
    // more; one that readers hold must stay as it was.
    const JsonReader first = JsonReader::parse(R"({"name": "first", "list": [1, 2, 3]})");
    // A string_view owns no characters, so its text stays valid only while the storage behind it
    // is left alone. It would show at once if a later parse wrote over the first document.
    const std::string_view firstName = first.get<std::string_view>("name");
    std::optional<JsonReader> second = JsonReader::parse(R"({"name": "second"})");
    // The broken text is parsed while second still holds its document, so a failed parse must not
    // damage one in use either.
    EXPECT_THROW(JsonReader::parse(R"({"name": )"), DecodingError);
    // Dropping the last reader of the second document makes it free for reuse, and the next parses
    // run in that state while first is still held.
    second.reset();
    const JsonReader third = JsonReader::parse(R"({"other": [[[{"name": "third"}]]]})");
    const JsonReader fourth = JsonReader::parse(R"([{"name": "fourth"}])");

    EXPECT_EQ(firstName, "first");
    EXPECT_EQ(first.get<std::string>("name"), "first");
    EXPECT_EQ(first.getArray<int>("list"), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(failure([&] { first.member("list").element(1).value<bool>(); }).path(), "list[1]");
    // Reading third after fourth was parsed checks that the newer text did not take over a
    // document still in use.
    const JsonReader deep = third.member("other").element(0).element(0).element(0);
    EXPECT_EQ(deep.get<std::string>("name"), "third");
    EXPECT_EQ(deep.path(), "other[0][0][0]");
    EXPECT_EQ(fourth.element(0).get<std::string>("name"), "fourth");
}

TEST(JsonReaderTest, IntegersBeyondSixtyFourBitsFailOnlyTheMemberThatReadsThem) {
    // A number beyond a double's range fails the whole text.
    auto bad =
        failure([] { JsonReader::parse(R"({"big": 18446744073709551616, "huge": 1e400000})"); });
    EXPECT_EQ(bad.description(),
              "Invalid value at the top level: Not valid JSON: a number is out of range");

    // The oversized numbers stand next to ordinary ones. count and the first list element must
    // read although their neighbours do not fit.
    auto reader = JsonReader::parse(R"({"count": 3, "big": 18446744073709551615,
        "id": 9223372036854775808, "list": [1, 99999999999999999999]})");
    EXPECT_EQ(reader.get<std::int64_t>("count"), 3);
    EXPECT_EQ(reader.member("list").element(0).value<std::int64_t>(), 1);
    for (const char* key : {"big", "id"}) {
        SCOPED_TRACE(key);
        // id is 9223372036854775808, one more than the largest signed 64-bit integer, so it is the
        // tightest failing case.
        auto error = failure([&] { reader.get<std::int64_t>(key); });
        EXPECT_EQ(error.kind(), DecodingError::Kind::dataCorrupted);
        EXPECT_EQ(error.path(), key);
        EXPECT_NE(error.detail().find("is outside the 64-bit integer range"), std::string::npos)
            << error.detail();
    }
    // As a double or an exact decimal such a number still reads.
    EXPECT_DOUBLE_EQ(reader.get<double>("big"), 18446744073709551615.0);
    // The decimal keeps all 19 digits, where a conversion by way of a double could be off for
    // other values of this size.
    EXPECT_EQ(reader.member("id").numberAsDecimal(), Decimal::parse("9223372036854775808"));
}

TEST(JsonReaderTest, ValuesInMemoryReadLikeTheirText) {
    // Key b comes before a on purpose: an ordered_json keeps that order, whereas a sorted json
    // would give a first, and the visit below would then differ.
    auto value = nlohmann::ordered_json::parse(R"({"b": [true, false], "a": {"x": 1}})");
    JsonReader reader(value);
    EXPECT_EQ(reader.getArray<bool>("b"), (std::vector<bool>{true, false}));
    std::vector<std::string> keys;
    reader.forEachMember([&](const std::string& key, const JsonReader&) { keys.push_back(key); });
    EXPECT_EQ(keys, (std::vector<std::string>{"b", "a"}));
    // An absent member is an ordinary result for getOptional, while get reports it as an error.
    EXPECT_EQ(reader.getOptional<std::int64_t>("missing"), std::nullopt);
    EXPECT_EQ(failure([&] { reader.member("a").get<std::string>("x"); }).path(), "a.x");
}

TEST(JsonReaderTest, DecimalNumbersAreWrittenAsTheyReadBack) {
    // Whole amounts as integers (exact up to 64 bits), others as the shortest double; each reads
    // back as the amount written.
    struct Row {
        const char* decimal;
        const char* written;
    };
    // The rows around 9223372036854775807 cross from signed to unsigned 64-bit integers, and
    // 18446744073709551615 is the last whole amount with an integer form. 10^30 is beyond it and
    // is written as a double, 1e+30.
    const Row rows[] = {
        {"12", "12"},
        {"-3", "-3"},
        {"12.5", "12.5"},
        {"99.9", "99.9"},
        {"1000000000000000001", "1000000000000000001"},
        {"9223372036854775807", "9223372036854775807"},
        {"9223372036854775808", "9223372036854775808"},
        {"18446744073709551615", "18446744073709551615"},
        {"1000000000000000000000000000000", "1e+30"},
    };
    for (const auto& row : rows) {
        const auto json = decimalNumber(*Decimal::parse(row.decimal));
        EXPECT_EQ(json.dump(), row.written) << row.decimal;
        nlohmann::ordered_json document{{"v", json}};
        // The comparison uses the written text, so it checks that reading agrees with the digits
        // actually stored. For the last row, 1e+30 must parse to exactly 10^30.
        EXPECT_EQ(JsonReader(document).member("v").numberAsDecimal(), *Decimal::parse(row.written))
            << row.decimal;
    }
}

TEST(JsonReaderTest, NumbersBeyondTheDecimalRangeAreRefusedNotZero) {
    // 1e128 sits on the upper limit and must read, while -1e129 is one power of ten past it on the
    // negative side. The tiny value checks the other direction: it must be reported, not rounded
    // to 0.
    auto reader = JsonReader::parse(R"({"huge": 1e200, "edge": 1e128, "tiny": 1e-200,
        "negative": -1e129, "zero": 0.0, "wide": 123456789012345678901234567890})");
    EXPECT_EQ(reader.member("edge").numberAsDecimal(), Decimal::parse("1e128"));
    EXPECT_EQ(reader.member("zero").numberAsDecimal(), Decimal());
    // A 30-digit integer does not fit 64 bits and arrives as a double, so the decimal has the 17
    // digits that identify that double and not the digits of the text.
    EXPECT_EQ(reader.member("wide").numberAsDecimal(), Decimal::parse("1.2345678901234568e29"));
    // All three are valid JSON and within a double's range, so the parse succeeds and the error
    // appears at the member when it is read as a decimal.
    for (const char* key : {"huge", "tiny", "negative"}) {
        SCOPED_TRACE(key);
        auto error = failure([&] { reader.member(key).numberAsDecimal(); });
        EXPECT_EQ(error.kind(), DecodingError::Kind::dataCorrupted);
        EXPECT_EQ(error.path(), key);
    }
}

TEST(JsonReaderTest, NestingIsLimitedAlikeForTextAndValues) {
    const auto nested = [](std::size_t depth) {
        return std::string(depth, '[') + std::string(depth, ']');
    };
    const std::string tooDeep =
        "Invalid value at the top level: Not valid JSON: it nests more than 1024 arrays or objects";
    // 1024 levels, the limit itself, must be accepted both as text and as a value.
    for (std::size_t depth : {std::size_t{1}, JsonReader::maxDepth}) {
        SCOPED_TRACE(depth);
        EXPECT_NO_THROW(JsonReader::parse(nested(depth)));
        EXPECT_NO_THROW(JsonReader(nlohmann::json::parse(nested(depth))));
    }
    for (std::size_t depth : {JsonReader::maxDepth + 1, std::size_t{100000}}) {
        SCOPED_TRACE(depth);
        EXPECT_EQ(failure([&] { JsonReader::parse(nested(depth)); }).description(), tooDeep);
        // The value is parsed by nlohmann, which builds it at this depth; the refusal is expected
        // from the reader's constructor, with the same wording as for text.
        auto value = nlohmann::json::parse(nested(depth));
        EXPECT_EQ(failure([&] { JsonReader{value}; }).description(), tooDeep);
        auto ordered = nlohmann::ordered_json::parse(nested(depth));
        EXPECT_EQ(failure([&] { JsonReader{ordered}; }).description(), tooDeep);
        // A wide integer sends the text through the fallback; it fails there too.
        auto wide =
            failure([&] { JsonReader::parse("[18446744073709551616," + nested(depth) + "]"); });
        EXPECT_EQ(wide.kind(), DecodingError::Kind::dataCorrupted);
        // Only the start of the message is compared, so the reason given after it may differ from
        // the one for narrow numbers.
        EXPECT_EQ(wide.description().rfind("Invalid value at the top level: Not valid JSON: ", 0),
                  0u)
            << wide.description();
    }
}

// parseValue gives a plain ordered value instead of a reader and reports failure as nullopt, so
// callers have no exception to catch and learn no reason.
TEST(JsonReaderTest, ParseValueKeepsOrderAndRefusesBrokenOrTooDeepTexts) {
    const auto value = JsonReader::parseValue(R"({"b": 1, "a": [true, null]})");
    ASSERT_TRUE(value);
    EXPECT_EQ(value->dump(), R"({"b":1,"a":[true,null]})");

    // A deep member followed by another one overflows the stack of a recursive parser.
    const std::string deep =
        "{\"a\": " + std::string(100'000, '[') + std::string(100'000, ']') + ", \"b\": 1}";
    for (const std::string& text : {std::string("{\"a\": ["), std::string(""), deep}) {
        // Only the first 20 characters are printed on failure, since the deep text is over 200,000
        // characters long.
        EXPECT_EQ(JsonReader::parseValue(text), std::nullopt) << text.substr(0, 20);
    }
}

}  // namespace
}  // namespace fernhold
