/*
 * Pins down how a project is written to JSON and read back, along with the text forms of
 * identities, colors and console numbers. Two builders feed the stored-form tests: one project
 * with each field off its default, and one document with only the required keys. Reading has two
 * rules: an unusable optional key falls back to its default alone, while an unusable required key
 * refuses the whole project. Since these forms are what saved data looks like, a change that
 * breaks a comparison here also affects lists already stored.
 */
#include "corvane/core/Projects.h"

#include <gtest/gtest.h>

#include <chrono>

#include <nlohmann/json.hpp>

namespace corvane {
namespace {

using nlohmann::ordered_json;

// Start of 2001 in UTC, given in Unix seconds. A stored `addedAt` counts from here, so 700000000
// means 978307200 + 700000000 = 1678307200 in Unix time.
const fernhold::Instant reference2001{std::chrono::seconds(978'307'200)};

// No field has its default value, so a field forgotten in writing or reading cannot pass unseen.
// The time has a fraction down to the microsecond and the name a character outside ASCII, to show
// that both survive.
Project fullProject() {
    Project p;
    p.id = *parseUuid("6F9619FF-8B86-D011-B42D-00C04FC964FF");
    p.name = "Shop – live";
    p.addedAt = reference2001 + std::chrono::microseconds(700'000'000'123'456);
    p.environment = ServerEnvironment::staging;
    p.color = ProjectColor::teal;
    p.icon = "cloud";
    p.budget = *fernhold::Decimal::parse("49.90");
    p.sshUser = "deploy";
    p.access = fernhold::TokenAccess::readWrite;
    p.consoleID = "123456";
    return p;
}

// `addedAt` is an integer here while the writer can produce a fraction, so the reader must take
// both kinds of number.
ordered_json minimalDocument() {
    return ordered_json::parse(
        R"({"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","name":"Web","addedAt":700000000})");
}

TEST(ProjectStoredForm, WritesEveryKeyInFieldOrderAndReadsItBack) {
    const Project p = fullProject();
    const ordered_json document = toJson(p);
    // Compared as text, because key order is part of the check. The time 700000000123456
    // microseconds becomes 700000000.123456 seconds, and the budget parsed from "49.90" loses its
    // trailing zero.
    EXPECT_EQ(document.dump(),
              R"({"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","name":"Shop – live",)"
              R"("addedAt":700000000.123456,"environment":"staging","color":"teal",)"
              R"("icon":"cloud","budget":49.9,"sshUser":"deploy","access":"readWrite",)"
              R"("consoleID":"123456"})");
    EXPECT_EQ(projectFromJson(document), p);
    // Through text, as the defaults file holds it.
    EXPECT_EQ(projectFromJson(ordered_json::parse(document.dump())), p);
}

TEST(ProjectStoredForm, WholeBudgetsAreWrittenAsIntegers) {
    Project p = fullProject();
    p.budget = fernhold::Decimal(250);
    // Compared as text, since 250 and 250.0 would be equal as JSON numbers.
    EXPECT_EQ(toJson(p)["budget"].dump(), "250");
    EXPECT_EQ(projectFromJson(toJson(p)), p);
}

TEST(ProjectStoredForm, BudgetsBeyondSixtyFourBitsAreWrittenExactly) {
    Project p = fullProject();
    // The first value is the largest unsigned 64-bit number, the second is one above the largest
    // signed one. Passing through a double would turn 18446744073709551615 into
    // 18446744073709551616, so the writer must not take that route.
    for (const char* budget : {"18446744073709551615", "9223372036854775808", "0.01"}) {
        SCOPED_TRACE(budget);
        p.budget = *fernhold::Decimal::parse(budget);
        EXPECT_EQ(toJson(p)["budget"].dump(), budget);
        EXPECT_EQ(projectFromJson(ordered_json::parse(toJson(p).dump())), p);
    }
}

TEST(ProjectStoredForm, MinimalDocumentTakesDefaultsAndGainsAllKeysButTheOptionalOnes) {
    auto read = projectFromJson(minimalDocument());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->name, "Web");
    EXPECT_EQ(read->addedAt, reference2001 + std::chrono::seconds(700'000'000));
    EXPECT_EQ(read->environment, ServerEnvironment::none);
    EXPECT_EQ(read->color, ProjectColor::primary);
    EXPECT_EQ(read->icon, "server.rack");
    EXPECT_EQ(read->budget, std::nullopt);
    EXPECT_EQ(read->sshUser, "root");
    EXPECT_EQ(read->access, fernhold::TokenAccess::readOnly);
    EXPECT_EQ(read->consoleID, std::nullopt);

    std::vector<std::string> keys;
    // Kept in a variable because the loop's iterators point into it; a temporary from each call
    // would give iterators into different objects.
    const ordered_json written = toJson(*read);
    for (auto it = written.begin(); it != written.end(); ++it) {
        keys.push_back(it.key());
    }
    // `budget` and `consoleID` are left out when they have no value and are not written as null.
    // The other defaults are written in full.
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "name", "addedAt", "environment", "color",
                                              "icon", "sshUser", "access"}));
}

TEST(ProjectStoredForm, OptionalKeysFallBackAlone) {
    struct Row {
        const char* key;
        ordered_json value;
    };
    // Values match exactly: "Production" and "ReadWrite" fail on letter case alone, and the budget
    // "12.5" fails because it is a text. A null counts as unusable, the same as a wrong type.
    const Row rows[] = {
        {"environment", "qa"},
        {"environment", nullptr},
        {"environment", "Production"},
        {"color", "magenta"},
        {"color", 3},
        {"icon", 5},
        {"icon", nullptr},
        {"budget", "12.5"},
        {"budget", true},
        {"sshUser", nullptr},
        {"sshUser", ordered_json::array()},
        {"access", "admin"},
        {"access", "ReadWrite"},
        {"consoleID", 42},
        // A console number holds ASCII digits only: it goes into a console address.
        {"consoleID", "1/../x"},
        {"consoleID", ""},
        {"consoleID", " 42"},
        {"consoleID", "4\u0662"},
        {"consoleID", "projects/42"},
        // A budget is above 0 and within the range of an exact amount.
        {"budget", 0},
        {"budget", -12.5},
        {"budget", 1e200},
        {"budget", 1e-200},
    };
    // The expected result for each row: the same document without the extra key. Comparing whole
    // projects also shows that a bad value disturbs no other field.
    const auto defaults = projectFromJson(minimalDocument());
    ASSERT_TRUE(defaults);
    for (const auto& row : rows) {
        ordered_json document = minimalDocument();
        document[row.key] = row.value;
        EXPECT_EQ(projectFromJson(document), defaults) << row.key << " = " << row.value.dump();
    }
}

TEST(ProjectStoredForm, RequiredKeysMustBeThereAndOfTheirType) {
    struct Row {
        const char* key;
        std::optional<ordered_json> value;  ///< none: the key is left out
        bool readable;
    };
    // An identity may be in lower case but not in braces, and a name may be empty but not missing.
    // The time -3.5 lies before 2001 and is accepted; 1e300 is a number too, but far beyond what
    // an instant can hold.
    const Row rows[] = {
        {"id", std::nullopt, false},
        {"id", 7, false},
        {"id", "not-a-uuid", false},
        {"id", "{6F9619FF-8B86-D011-B42D-00C04FC964FF}", false},
        {"id", "6f9619ff-8b86-d011-b42d-00c04fc964ff", true},
        {"name", std::nullopt, false},
        {"name", nullptr, false},
        {"name", 1, false},
        {"name", "", true},
        {"addedAt", std::nullopt, false},
        {"addedAt", "2024-05-01T00:00:00Z", false},
        {"addedAt", 1e300, false},
        {"addedAt", -3.5, true},
    };
    for (const auto& row : rows) {
        ordered_json document = minimalDocument();
        if (row.value) {
            document[row.key] = *row.value;
        } else {
            document.erase(row.key);
        }
        EXPECT_EQ(projectFromJson(document).has_value(), row.readable) << document.dump();
    }
    // The document itself must be an object; an array or a text gives no project and does not
    // throw.
    EXPECT_FALSE(projectFromJson(ordered_json::array()));
    EXPECT_FALSE(projectFromJson("project"));
}

TEST(ProjectConsoleID, FindsTheProjectNumberInInput) {
    struct Row {
        const char* input;
        std::optional<std::string> expected;
    };
    // Input made up of digits is taken whole once the outer white space is trimmed; a gap inside,
    // as in "12 34", refuses it. Otherwise the digits after "projects/" count, and the search goes
    // on past a segment without digits: "projects/abc/projects/77" gives 77. Later numbers in the
    // path, such as the one after "servers/", are ignored.
    const Row rows[] = {
        {"123456", "123456"},
        {"  123456 \n", "123456"},
        {"\t42\r\n", "42"},
        {"https://console.hetzner.cloud/projects/1234567/servers", "1234567"},
        {"https://console.hetzner.cloud/projects/1234567/servers/89012/overview", "1234567"},
        {"projects/abc/projects/77", "77"},
        {"projects/", std::nullopt},
        {"abc", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"12 34", std::nullopt},
        // Digits of other scripts would end up in a console address: only 0-9 count.
        {"١٢٣", std::nullopt},
        {"projects/١٢٣", std::nullopt},
        {"１２３", std::nullopt},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(Project::consoleIDFrom(row.input), row.expected) << row.input;
    }
}

TEST(ProjectIdentity, UuidTextAndServerKey) {
    const QUuid id = *parseUuid("6f9619ff-8b86-d011-b42d-00c04fc964ff");
    // The canonical text is in upper case without braces, whatever case was parsed. Server keys
    // are built on it, so two spellings of one identity give the same key.
    EXPECT_EQ(uuidText(id), "6F9619FF-8B86-D011-B42D-00C04FC964FF");
    EXPECT_EQ(serverKey(id, 42), "6F9619FF-8B86-D011-B42D-00C04FC964FF:42");
    EXPECT_EQ(parseUuid(uuidText(id)), id);
    // The nil UUID is a UUID.
    EXPECT_EQ(parseUuid("00000000-0000-0000-0000-000000000000"), QUuid());
    // One digit too few, then a letter that is no hex digit, then a text of the right length, 36,
    // whose first dash is missing.
    EXPECT_EQ(parseUuid("6F9619FF-8B86-D011-B42D-00C04FC964F"), std::nullopt);
    EXPECT_EQ(parseUuid("6F9619FF-8B86-D011-B42D-00C04FC964FG"), std::nullopt);
    EXPECT_EQ(parseUuid("6F9619FF8B86-D011-B42D-00C04FC964FF0"), std::nullopt);
}

TEST(ProjectColorValues, RawTextsAreTheCaseNames) {
    const char* names[] = {"primary", "red",  "orange", "yellow", "green", "mint",
                           "teal",    "blue", "indigo", "purple", "pink",  "gray"};
    // Must stop the test on a mismatch, because the loop indexes `names` by the length of the
    // other list. The order of the two lists has to agree as well.
    ASSERT_EQ(std::size(names), allProjectColors.size());
    for (std::size_t i = 0; i < allProjectColors.size(); ++i) {
        EXPECT_EQ(rawValue(allProjectColors[i]), names[i]);
        EXPECT_EQ(parseProjectColor(names[i]), allProjectColors[i]);
    }
    // Neither another letter case nor another spelling is accepted.
    EXPECT_EQ(parseProjectColor("Red"), std::nullopt);
    EXPECT_EQ(parseProjectColor("grey"), std::nullopt);
}

TEST(ProjectValue, EqualityAndHashCoverEveryField) {
    const Project base = fullProject();
    // Each function changes a single field. A field added to the project needs its own entry here,
    // or leaving it out of equality or the hash would go unnoticed.
    std::vector<std::function<void(Project&)>> changes = {
        [](Project& p) { p.id = QUuid::createUuid(); },
        [](Project& p) { p.name += "!"; },
        [](Project& p) { p.addedAt += std::chrono::microseconds(1); },
        [](Project& p) { p.environment = ServerEnvironment::production; },
        [](Project& p) { p.color = ProjectColor::red; },
        [](Project& p) { p.icon = "bolt"; },
        [](Project& p) { p.budget.reset(); },
        [](Project& p) { p.sshUser = "admin"; },
        [](Project& p) { p.access = fernhold::TokenAccess::readOnly; },
        [](Project& p) { p.consoleID.reset(); },
    };
    for (std::size_t i = 0; i < changes.size(); ++i) {
        Project changed = base;
        changes[i](changed);
        EXPECT_NE(changed, base) << "field " << i;
        EXPECT_NE(std::hash<Project>{}(changed), std::hash<Project>{}(base)) << "field " << i;
    }
    Project same = base;
    // The base was parsed from "49.90". Equal amounts with different spellings must compare equal,
    // and must then also hash equal, or unordered containers would treat them as two projects.
    same.budget = *fernhold::Decimal::parse("49.9");
    EXPECT_EQ(same, base);
    EXPECT_EQ(std::hash<Project>{}(same), std::hash<Project>{}(base));
}

}  // namespace
}  // namespace corvane
