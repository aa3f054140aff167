/*
 * Checks how alert rules are looked up and how alert settings survive JSON. rule() is asked for a
 * kind alone, or for a kind and a server, whose override may replace or silence the global rule.
 * Settings are also written with toJson and read back in two ways: the strict JsonReader throws
 * DecodingError on an unreadable part, while AlertSettings::readStored keeps what it can and fills
 * the rest with defaults. The tests share no state; the larger settings come from the builders
 * settingsWithOverrides and customisedStored.
 */
#include <gtest/gtest.h>
#include "fernhold/engine/AlertSettings.h"
#include "fernhold/support/JsonReader.h"

#include "fernhold/support/JsonWriter.h"

namespace fernhold {
namespace {

// Fills RuleConfig by position, so a field added or moved there has to be followed here. The
// fourth value stays 0 and the fifth stays empty in every rule built this way.
RuleConfig makeRule(RuleKind kind, bool enabled, double threshold,
                    Delivery delivery = Delivery::push) {
    return RuleConfig{kind, enabled, threshold, 0, std::nullopt, delivery};
}

/// Default settings with overrides for servers 1 (custom), 2 (off) and 3 (global).
AlertSettings settingsWithOverrides() {
    auto settings = AlertSettings::defaults();
    // The disabled memory rule comes before the enabled one, so a lookup that skips disabled rules
    // would return 0.6 where custom mode has to return nothing.
    settings.servers[1] = ServerAlertOverride{
        ServerAlertOverride::Mode::custom,
        {makeRule(RuleKind::diskIO, true, 5, Delivery::banner),
         makeRule(RuleKind::memory, false, 0.5), makeRule(RuleKind::memory, true, 0.6)}};
    // Servers 2 and 3 list an enabled memory rule although their modes ignore it. A lookup that
    // reads the rules before the mode would pick these up.
    settings.servers[2] = ServerAlertOverride{ServerAlertOverride::Mode::off,
                                              {makeRule(RuleKind::memory, true, 0.5)}};
    settings.servers[3] = ServerAlertOverride{ServerAlertOverride::Mode::global,
                                              {makeRule(RuleKind::memory, true, 0.5)}};
    return settings;
}

// Without a server the lookup skips disabled rules: of 0.5 (off), 0.7 and 0.8 it takes 0.7. In a
// custom override a disabled rule is not skipped but ends the search.
TEST(AlertSettingsTest, GlobalLookupTakesTheFirstEnabledRuleOfTheKind) {
    AlertSettings settings{
        {makeRule(RuleKind::memory, false, 0.5), makeRule(RuleKind::memory, true, 0.7),
         makeRule(RuleKind::memory, true, 0.8)},
        std::nullopt,
        std::nullopt,
        2,
        {}};
    // Stops the test here, because the next line dereferences the optional.
    ASSERT_TRUE(settings.rule(RuleKind::memory));
    EXPECT_EQ(settings.rule(RuleKind::memory)->threshold, 0.7);
    EXPECT_EQ(settings.rule(RuleKind::container), std::nullopt);

    AlertSettings onlyDisabled{{makeRule(RuleKind::memory, false, 0.5)}, {}, {}, 2, {}};
    EXPECT_EQ(onlyDisabled.rule(RuleKind::memory), std::nullopt);
}

TEST(AlertSettingsTest, ServerLookupFollowsTheOverrideMode) {
    const auto settings = settingsWithOverrides();
    // The global rules are read from the settings, so the table below needs no copy of the default
    // thresholds.
    const auto globalMemory = settings.rule(RuleKind::memory);
    const auto globalContainer = settings.rule(RuleKind::container);
    // If memory were off by default, the cases that fall back to it would expect nothing and look
    // the same as the off mode.
    ASSERT_TRUE(globalMemory);
    ASSERT_EQ(settings.rule(RuleKind::diskIO), std::nullopt);  // off by default

    struct Case {
        const char* name;
        RuleKind kind;
        std::optional<std::int64_t> server;
        std::optional<RuleConfig> expected;
    };
    const Case cases[] = {
        {"custom switches on a kind that is off globally", RuleKind::diskIO, 1,
         makeRule(RuleKind::diskIO, true, 5, Delivery::banner)},
        // The first rule of the kind decides, even when disabled and followed by an enabled one.
        {"custom disabled rule switches the kind off", RuleKind::memory, 1, std::nullopt},
        {"custom without the kind falls back to the global rule", RuleKind::container, 1,
         globalContainer},
        {"off mode has no rule", RuleKind::serverDown, 2, std::nullopt},
        {"off mode has no rule even for a listed kind", RuleKind::memory, 2, std::nullopt},
        {"global mode ignores the override's rules", RuleKind::memory, 3, globalMemory},
        {"no override", RuleKind::memory, 99, globalMemory},
        {"no server", RuleKind::memory, std::nullopt, globalMemory},
        {"no server and a kind off globally", RuleKind::diskIO, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        // The server is passed as an optional; std::nullopt has to give the same answer as a
        // lookup without a server.
        EXPECT_EQ(settings.rule(c.kind, c.server), c.expected) << c.name;
    }
}

// The kinds are compared index by index, so their order counts as well as their content.
TEST(AlertSettingsTest, OverrideKindsAreTheTenPerServerKinds) {
    const RuleKind expected[] = {RuleKind::serverDown,     RuleKind::sustainedCPU,
                                 RuleKind::trafficQuota,   RuleKind::diskIO,
                                 RuleKind::diskSpace,      RuleKind::memory,
                                 RuleKind::container,      RuleKind::failedService,
                                 RuleKind::rebootRequired, RuleKind::agentUnreachable};
    // Checked first so that the loop cannot index past the end of kinds.
    ASSERT_EQ(ServerAlertOverride::kinds.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(ServerAlertOverride::kinds[i], expected[i]);
    }
    EXPECT_EQ(rawValue(ServerAlertOverride::Mode::custom), "custom");
    EXPECT_EQ(parseServerAlertOverrideMode("off"), ServerAlertOverride::Mode::off);
    // Mode names are matched with their exact case, and an unknown name gives std::nullopt, not an
    // exception.
    EXPECT_EQ(parseServerAlertOverrideMode("Off"), std::nullopt);
}

TEST(AlertSettingsTest, WritesOnlyPresentKeysAndNeverTheOverrides) {
    auto settings = settingsWithOverrides();
    nlohmann::ordered_json bare = toJson(settings);
    std::vector<std::string> keys;
    // ordered_json keeps the order of insertion, so this also fixes rules before clearAfter. Quiet
    // hours and budget are unset here and leave no key behind, not even a null.
    for (const auto& item : bare.items()) {
        keys.push_back(item.key());
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"rules", "clearAfter"}));

    // The ordered document is dumped to text and parsed again as plain json, the form these tests
    // hand to JsonReader. The three overrides are gone afterwards, since they were not written.
    auto read = JsonReader(nlohmann::json::parse(bare.dump())).value<AlertSettings>();
    EXPECT_TRUE(read.servers.empty());
    EXPECT_EQ(read.rules, settings.rules);
    EXPECT_EQ(read.clearAfter, 2);
}

TEST(AlertSettingsTest, JsonRoundTripKeepsQuietHoursAndTheBudgetAsANumber) {
    for (const char* budgetText : {"50", "12.5", "0.1", "1234.56"}) {
        AlertSettings settings = AlertSettings::defaults();
        // Taken as minutes of a day, 1320 / 60 is 22:00 and 420 / 60 is 07:00. The start is larger
        // than the end, and the pair has to come back in that order.
        settings.quietHours = QuietHours{1320, 420};
        settings.budget = Decimal::parse(budgetText);
        settings.clearAfter = 3;
        nlohmann::ordered_json json = toJson(settings);
        ASSERT_TRUE(json["budget"].is_number()) << budgetText;
        // Amounts such as 0.1 have no exact binary form, so the number has to print as the same
        // digits that were parsed.
        EXPECT_EQ(json["budget"].dump(), budgetText);
        EXPECT_EQ(json["quietHours"].dump(), R"({"startMinute":1320,"endMinute":420})");
        auto read = JsonReader(nlohmann::json::parse(json.dump())).value<AlertSettings>();
        EXPECT_EQ(read, settings) << budgetText;
    }
}

// The strict reader is all or nothing: one bad rule among many, or one bad optional value, fails
// the whole document.
TEST(AlertSettingsTest, StrictReadingFailsOnAnyUnreadablePart) {
    auto json = nlohmann::json::parse(toJson(AlertSettings::defaults()).dump());
    json["rules"][0]["kind"] = "cpuSpike";
    EXPECT_THROW(JsonReader(json).value<AlertSettings>(), DecodingError);
    // The budget is in quotes here, and the reader does not turn text into a number.
    auto text = nlohmann::json::parse(R"({"rules":[],"clearAfter":2,"budget":"50"})");
    EXPECT_THROW(JsonReader(text).value<AlertSettings>(), DecodingError);
}

/// The stored document of the default settings, with quiet hours, a budget and clearAfter 3, and
/// the first rule's threshold changed so that a kept rule is recognisable.
nlohmann::json customisedStored() {
    auto settings = AlertSettings::defaults();
    settings.rules[0].threshold = 4;
    settings.quietHours = QuietHours{1320, 420};
    settings.budget = Decimal(80);
    settings.clearAfter = 3;
    return nlohmann::json::parse(toJson(settings).dump());
}

// Followed by count: 13 rules are stored, 12 remain once agentUnreachable is removed, and reading
// appends its default to make 13 again.
TEST(AlertSettingsTest, StoredSettingsMissingAKindGetItsDefaultAppended) {
    auto stored = customisedStored();
    // A reference, so the edits below change stored itself.
    auto& rules = stored["rules"];
    // Makes sure that the rule removed next is the one expected back at the end.
    ASSERT_EQ(rules.back()["kind"], "agentUnreachable");
    rules.erase(rules.size() - 1);
    // Move memory to the front: stored rules keep their own order.
    auto memory = rules[8];
    // memory already holds a copy, since auto drops the reference, so erasing index 8 does not
    // lose the rule.
    rules.erase(8);
    rules.insert(rules.begin(), memory);

    auto read = AlertSettings::readStored(stored);
    ASSERT_EQ(read.rules.size(), 13u);
    EXPECT_EQ(read.rules.front().kind, RuleKind::memory);
    // The rule that used to be first is now second and still has its stored threshold, so reading
    // neither sorted the list nor put the default in its place.
    EXPECT_EQ(read.rules[1].threshold, 4);
    EXPECT_EQ(read.rules.back(), RuleConfig::defaults().back());
    EXPECT_EQ(read.quietHours, (QuietHours{1320, 420}));
    EXPECT_EQ(read.budget, Decimal(80));
    EXPECT_EQ(read.clearAfter, 3);
}

TEST(AlertSettingsTest, StoredRuleThatCannotBeReadIsDroppedAloneNotEverything) {
    struct Case {
        const char* name;
        nlohmann::json badRule;
    };
    // The third rule lacks threshold and duration, and the fourth is a bare string instead of an
    // object.
    const Case cases[] = {
        {"unknown kind",
         {{"kind", "gpuTemperature"},
          {"enabled", true},
          {"threshold", 80},
          {"duration", 0},
          {"delivery", "push"}}},
        {"unknown delivery",
         {{"kind", "serverDown"},
          {"enabled", false},
          {"threshold", 9},
          {"duration", 0},
          {"delivery", "email"}}},
        {"missing key", {{"kind", "serverDown"}, {"enabled", false}, {"delivery", "push"}}},
        {"not an object", "serverDown"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto stored = customisedStored();
        // Inserted at index 1, right behind the changed rule, whose threshold of 4 has to survive.
        stored["rules"].insert(stored["rules"].begin() + 1, c.badRule);

        auto read = AlertSettings::readStored(stored);
        // Comparing the whole settings also catches a bad rule that was half read and kept, or a
        // default appended although its kind is already there.
        auto expected = AlertSettings::defaults();
        expected.rules[0].threshold = 4;
        expected.quietHours = QuietHours{1320, 420};
        expected.budget = Decimal(80);
        expected.clearAfter = 3;
        EXPECT_EQ(read, expected);
    }
}

TEST(AlertSettingsTest, StoredRulesThatAreAllUnreadableFallBackToDefaultRulesOnly) {
    auto stored = customisedStored();
    // The braces build an array with one object in it. It replaces the changed rule too, so
    // threshold 4 is gone and the plain default list is expected.
    stored["rules"] = nlohmann::json::array({{{"kind", "futureRule"}}});
    auto read = AlertSettings::readStored(stored);
    EXPECT_EQ(read.rules, RuleConfig::defaults());
    // A list with no readable rule does not make the document unreadable, so the other values
    // still come from it.
    EXPECT_EQ(read.clearAfter, 3);
    EXPECT_EQ(read.budget, Decimal(80));
}

TEST(AlertSettingsTest, StoredOptionalPartThatCannotBeReadIsLeftAbsent) {
    auto badQuiet = customisedStored();
    // Wrong in two ways: the start is text and endMinute is missing. Quiet hours are then absent
    // as a whole, not half filled.
    badQuiet["quietHours"] = {{"startMinute", "22:00"}};
    auto read = AlertSettings::readStored(badQuiet);
    EXPECT_EQ(read.quietHours, std::nullopt);
    EXPECT_EQ(read.budget, Decimal(80));
    EXPECT_EQ(read.rules[0].threshold, 4);

    auto badBudget = customisedStored();
    badBudget["budget"] = "lots";
    read = AlertSettings::readStored(badBudget);
    EXPECT_EQ(read.budget, std::nullopt);
    EXPECT_EQ(read.quietHours, (QuietHours{1320, 420}));
    EXPECT_EQ(read.clearAfter, 3);
}

// readStored cannot do without a list of rules and a numeric clearAfter. If either fails, nothing
// else is kept: the threshold of 4, the budget of 80 and the quiet hours are given up too.
TEST(AlertSettingsTest, StoredValueUnreadableAsAWholeGivesTheDefaults) {
    auto withoutClearAfter = customisedStored();
    withoutClearAfter.erase("clearAfter");
    auto withoutRules = customisedStored();
    withoutRules.erase("rules");
    auto rulesNotAList = customisedStored();
    // One key and value pair in double braces becomes a JSON object, so rules is present but is
    // not a list.
    rulesNotAList["rules"] = {{"kind", "memory"}};
    auto clearAfterText = customisedStored();
    clearAfterText["clearAfter"] = "3";
    const nlohmann::json cases[] = {
        nullptr,
        "alerts",
        42,
        nlohmann::json::array(),
        nlohmann::json::object(),
        withoutClearAfter,
        withoutRules,
        rulesNotAList,
        clearAfterText,
    };
    for (const auto& stored : cases) {
        EXPECT_EQ(AlertSettings::readStored(stored), AlertSettings::defaults()) << stored.dump();
    }
}

TEST(AlertSettingsTest, StoredReadAcceptsTheOrderedDocumentForm) {
    auto settings = AlertSettings::defaults();
    // As a JSON number this amount has no trailing zero, so the comparison needs 99.90 and 99.9 to
    // count as equal.
    settings.budget = Decimal::parse("99.90");
    nlohmann::ordered_json stored = toJson(settings);
    // ordered_json is a different type from json and is passed directly here, without the detour
    // through text.
    EXPECT_EQ(AlertSettings::readStored(stored), settings);
}

TEST(AlertSettingsTest, OverrideJsonRoundTripRequiresBothKeys) {
    // The word override is special only in member function and class declarations, so it can name
    // a variable.
    ServerAlertOverride override{ServerAlertOverride::Mode::custom,
                                 {makeRule(RuleKind::memory, true, 0.6)}};
    nlohmann::ordered_json json = toJson(override);
    EXPECT_EQ(json["mode"], "custom");
    auto plain = nlohmann::json::parse(json.dump());
    EXPECT_EQ(JsonReader(plain).value<ServerAlertOverride>(), override);
    // The mode is still readable, but an override without rules is refused and does not get an
    // empty list.
    plain.erase("rules");
    EXPECT_THROW(JsonReader(plain).value<ServerAlertOverride>(), DecodingError);
    auto badMode = nlohmann::json::parse(R"({"mode":"paused","rules":[]})");
    EXPECT_THROW(JsonReader(badMode).value<ServerAlertOverride>(), DecodingError);
}

}  // namespace
}  // namespace fernhold
