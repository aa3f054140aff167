/*
 * Pins down the three text forms of a server environment and how one is picked for display. The
 * raw value must survive a round trip through the parser, while the name and the tag are output
 * only. Labels are read by a separate, more lenient function, whose result stands in when no
 * explicit choice was made.
 */
#include "corvane/core/ServerEnvironment.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(ServerEnvironment, RawValuesNamesAndTags) {
    struct Row {
        ServerEnvironment environment;
        const char* raw;
        const char* name;
        const char* tag;
    };
    const Row rows[] = {
        {ServerEnvironment::none, "none", "None", ""},
        {ServerEnvironment::production, "production", "Production", "PROD"},
        {ServerEnvironment::staging, "staging", "Staging", "STAGING"},
        {ServerEnvironment::development, "development", "Development", "DEV"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(rawValue(row.environment), row.raw);
        EXPECT_EQ(parseServerEnvironment(row.raw), row.environment);
        EXPECT_EQ(name(row.environment), row.name);
        EXPECT_EQ(tag(row.environment), row.tag);
    }
    // The parser takes the exact raw spelling. "prod" is refused here although the label reader
    // accepts it as production.
    EXPECT_EQ(parseServerEnvironment("Production"), std::nullopt);
    EXPECT_EQ(parseServerEnvironment("prod"), std::nullopt);
}

TEST(ServerEnvironment, ShownIsTheChoiceElseTheLabelsElseNone) {
    const std::map<std::string, std::string> labelled{{"env", "prod"}};
    const std::map<std::string, std::string> plain;
    EXPECT_EQ(shownEnvironment(labelled, std::nullopt), ServerEnvironment::production);
    // An explicit none is a choice too: it hides the environment that the label env=prod would
    // give. An empty optional, by contrast, falls through to the labels.
    EXPECT_EQ(shownEnvironment(labelled, ServerEnvironment::none), ServerEnvironment::none);
    EXPECT_EQ(shownEnvironment(labelled, ServerEnvironment::staging), ServerEnvironment::staging);
    EXPECT_EQ(shownEnvironment(plain, std::nullopt), ServerEnvironment::none);
}

TEST(ServerEnvironment, FromLabels) {
    using Labels = std::map<std::string, std::string>;
    struct Row {
        Labels labels;
        std::optional<ServerEnvironment> expected;
    };
    // Keys and values match in any letter case, so ENV=PROD gives production, but blanks are not
    // trimmed and " prod" gives nothing. Unrecognised keys are skipped, as "app" is in the last
    // row.
    const Row rows[] = {
        {{{"ENV", "PROD"}}, ServerEnvironment::production},
        {{{"Environment", "LiVe"}}, ServerEnvironment::production},
        {{{"env", "prd"}}, ServerEnvironment::production},
        {{{"env", "stg"}}, ServerEnvironment::staging},
        {{{"env", "Stage"}}, ServerEnvironment::staging},
        {{{"env", "test"}}, ServerEnvironment::development},
        {{{"environment", "development"}}, ServerEnvironment::development},
        {{{"env", "qa"}}, std::nullopt},
        {{{"env", " prod"}}, std::nullopt},
        {{{"stage", "prod"}, {"tier", "production"}}, std::nullopt},
        {{}, std::nullopt},
        // The first recognised key decides, even when its value names nothing.
        {{{"env", "qa"}, {"environment", "prod"}}, std::nullopt},
        {{{"app", "web"}, {"env", "dev"}}, ServerEnvironment::development},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(environmentFromLabels(row.labels), row.expected);
    }
}

}  // namespace
}  // namespace corvane
