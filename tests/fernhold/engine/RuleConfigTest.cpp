/*
 * Checks the alert rule configuration: the default table, the order and text names of the kinds,
 * the JSON form, and equality with hashing. The order of allRuleKinds ties much of this together:
 * the defaults follow it index by index, and the kinds that need an agent are its tail from index
 * 7. JSON input goes through one helper that either yields a complete rule or lets the
 * DecodingError out.
 */
#include "fernhold/engine/RuleConfig.h"

#include <gtest/gtest.h>

#include <optional>
#include <unordered_set>

#include "fernhold/engine/Severity.h"
#include "fernhold/support/JsonReader.h"
#include "fernhold/support/JsonWriter.h"

namespace fernhold {
namespace {

// Lets the reader's exceptions pass, which the failure cases below rely on.
RuleConfig readRule(const nlohmann::json& json) {
    return JsonReader(json).value<RuleConfig>();
}

TEST(RuleConfigTest, DefaultsMatchTheTableOneRulePerKindInOrder) {
    struct Row {
        RuleKind kind;
        bool enabled;
        double threshold;
        double duration;
        std::optional<double> secondary;
        Delivery delivery;
    };
    // Rows are matched with the defaults by index, so a new kind needs its row at the same place
    // as in allRuleKinds. The storage box is the one row with a second threshold.
    const Row table[] = {
        {RuleKind::serverDown, true, 2, 0, std::nullopt, Delivery::push},
        {RuleKind::sustainedCPU, true, 85, 600, std::nullopt, Delivery::push},
        {RuleKind::storageBox, true, 0.85, 0, 14, Delivery::push},
        {RuleKind::trafficQuota, true, 0.8, 0, std::nullopt, Delivery::banner},
        {RuleKind::diskIO, false, 3, 900, std::nullopt, Delivery::banner},
        {RuleKind::budget, true, 0, 0, std::nullopt, Delivery::banner},
        {RuleKind::unexpectedChange, true, 0, 0, std::nullopt, Delivery::push},
        {RuleKind::diskSpace, true, 0.9, 0, std::nullopt, Delivery::push},
        {RuleKind::memory, true, 0.9, 600, std::nullopt, Delivery::push},
        {RuleKind::container, true, 3, 0, std::nullopt, Delivery::push},
        {RuleKind::failedService, true, 0, 0, std::nullopt, Delivery::push},
        {RuleKind::rebootRequired, true, 0, 0, std::nullopt, Delivery::banner},
        {RuleKind::agentUnreachable, true, 3, 0, std::nullopt, Delivery::push},
    };
    const auto& defaults = RuleConfig::defaults();
    // An assertion that ends the test, because the loop uses the index of one list in the other
    // and would read past the table if the defaults were longer.
    ASSERT_EQ(defaults.size(), std::size(table));
    for (std::size_t i = 0; i < defaults.size(); ++i) {
        const auto& rule = defaults[i];
        const auto& row = table[i];
        SCOPED_TRACE(rawValue(row.kind));
        EXPECT_EQ(rule.kind, allRuleKinds[i]);
        EXPECT_EQ(rule.id(), row.kind);
        EXPECT_EQ(rule.enabled, row.enabled);
        EXPECT_EQ(rule.threshold, row.threshold);
        EXPECT_EQ(rule.duration, row.duration);
        EXPECT_EQ(rule.secondaryThreshold, row.secondary);
        EXPECT_EQ(rule.delivery, row.delivery);
    }
}

TEST(RuleConfigTest, KindOrderAndAgentKinds) {
    const RuleKind expected[] = {
        RuleKind::serverDown,       RuleKind::sustainedCPU,  RuleKind::storageBox,
        RuleKind::trafficQuota,     RuleKind::diskIO,        RuleKind::budget,
        RuleKind::unexpectedChange, RuleKind::diskSpace,     RuleKind::memory,
        RuleKind::container,        RuleKind::failedService, RuleKind::rebootRequired,
        RuleKind::agentUnreachable};
    // Stops here on a different size, since the loop below indexes expected by the position in
    // allRuleKinds.
    ASSERT_EQ(allRuleKinds.size(), std::size(expected));
    for (std::size_t i = 0; i < allRuleKinds.size(); ++i) {
        EXPECT_EQ(allRuleKinds[i], expected[i]);
        // Kinds 8 to 13 are the agent kinds, in the same order.
        EXPECT_EQ(needsAgent(allRuleKinds[i]), i >= 7) << rawValue(allRuleKinds[i]);
        // Shifts the index to the start of the agent list: diskSpace at 7 becomes 0, and
        // agentUnreachable at 12 becomes 5.
        if (i >= 7) {
            EXPECT_EQ(agentKinds[i - 7], allRuleKinds[i]);
        }
    }
    EXPECT_FALSE(needsAgent(RuleKind::budget));
    EXPECT_TRUE(needsAgent(RuleKind::rebootRequired));
}

TEST(RuleConfigTest, RawValuesAreTheCaseNamesAndReadExactly) {
    EXPECT_EQ(rawValue(RuleKind::sustainedCPU), "sustainedCPU");
    EXPECT_EQ(rawValue(RuleKind::diskIO), "diskIO");
    EXPECT_EQ(parseRuleKind("agentUnreachable"), RuleKind::agentUnreachable);
    for (RuleKind kind : allRuleKinds) {
        EXPECT_EQ(parseRuleKind(rawValue(kind)), kind);
    }
    // Matching is exact: other capitals, a trailing space, a mere prefix such as "disk" or an
    // empty text give no kind instead of the nearest one.
    for (const char* text : {"ServerDown", "sustainedcpu", "", "disk", "budget ", "cpu"}) {
        EXPECT_EQ(parseRuleKind(text), std::nullopt) << text;
    }
    EXPECT_EQ(parseSeverity("critical"), Severity::critical);
    EXPECT_EQ(parseSeverity("Critical"), std::nullopt);
    EXPECT_EQ(parseDelivery("banner"), Delivery::banner);
    EXPECT_EQ(parseDelivery("notification"), std::nullopt);
}

TEST(RuleConfigTest, SeveritiesRankInDeclarationOrder) {
    EXPECT_GT(Severity::critical, Severity::warning);
    EXPECT_GT(Severity::warning, Severity::info);
    EXPECT_LE(Severity::info, Severity::info);
    EXPECT_LT(Severity::info, Severity::critical);
}

TEST(RuleConfigTest, JsonRoundTripWritesSecondaryThresholdOnlyWhenPresent) {
    RuleConfig plain{RuleKind::memory, true, 0.75, 300, std::nullopt, Delivery::banner};
    nlohmann::ordered_json written = toJson(plain);
    // The numbers are doubles, so a duration of 300 is written as 300.0. An absent second
    // threshold leaves its key out and is not written as null.
    EXPECT_EQ(written.dump(),
              R"({"kind":"memory","enabled":true,"threshold":0.75,"duration":300.0,)"
              R"("delivery":"banner"})");
    EXPECT_EQ(readRule(nlohmann::json::parse(written.dump())), plain);

    // Index 2 is the storage box rule, whose second threshold is 14.
    RuleConfig box = RuleConfig::defaults()[2];
    nlohmann::ordered_json boxJson = toJson(box);
    EXPECT_EQ(boxJson["secondaryThreshold"], 14.0);
    EXPECT_EQ(readRule(nlohmann::json::parse(boxJson.dump())), box);
}

TEST(RuleConfigTest, ReadingFailsOnUnknownValuesMissingKeysAndWrongTypes) {
    // Has no second threshold, which shows that this key is optional. The duration is a JSON
    // integer and is still accepted.
    const nlohmann::json valid = {{"kind", "diskSpace"},
                                  {"enabled", true},
                                  {"threshold", 0.9},
                                  {"duration", 0},
                                  {"delivery", "push"}};
    // The unchanged object must read well, otherwise the throws below could come from something
    // other than the one key each case alters.
    EXPECT_EQ(readRule(valid).kind, RuleKind::diskSpace);
    struct Case {
        const char* name;
        const char* key;
        nlohmann::json value;  // null removes the key
    };
    const Case cases[] = {
        {"unknown kind", "kind", "DiskSpace"},
        {"unknown delivery", "delivery", "email"},
        {"missing kind", "kind", nullptr},
        {"missing enabled", "enabled", nullptr},
        {"missing threshold", "threshold", nullptr},
        {"missing duration", "duration", nullptr},
        {"missing delivery", "delivery", nullptr},
        {"threshold as text", "threshold", "0.9"},
        {"enabled as number", "enabled", 1},
        {"secondary threshold as text", "secondaryThreshold", "14"},
    };
    for (const auto& c : cases) {
        // A fresh copy for each case keeps one case's change out of the next.
        nlohmann::json json = valid;
        if (c.value.is_null()) {
            json.erase(c.key);
        } else {
            // Replaces a key or adds it: secondaryThreshold is not in the valid object.
            json[c.key] = c.value;
        }
        EXPECT_THROW(readRule(json), DecodingError) << c.name;
    }
}

TEST(RuleConfigTest, EqualityAndHashCoverTheSecondaryThreshold) {
    RuleConfig a{RuleKind::storageBox, true, 0.85, 0, std::nullopt, Delivery::push};
    RuleConfig b = a;
    // A threshold of zero is a value and differs from having none.
    b.secondaryThreshold = 0;
    EXPECT_NE(a, b);
    // Inserting a twice adds one entry, so a and b make two.
    std::unordered_set<RuleConfig> set{a, b, a};
    EXPECT_EQ(set.size(), 2u);

    // 0 and -0 compare equal, so they must hash alike.
    RuleConfig negativeZero = b;
    negativeZero.secondaryThreshold = -0.0;
    // The hash comparison has a meaning only if the two rules are equal, so the test ends here if
    // they are not.
    ASSERT_EQ(negativeZero, b);
    EXPECT_EQ(std::hash<RuleConfig>()(negativeZero), std::hash<RuleConfig>()(b));
}

}  // namespace
}  // namespace fernhold
