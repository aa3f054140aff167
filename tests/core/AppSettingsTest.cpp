/*
 * Pins down the AppSettings record and its JSON form, along with the small enums and the page type
 * that go with it. Reading is forgiving: a document that is not an object gives no record, but
 * inside an object a bad key, rule or map entry costs only itself and the rest survives. Writing
 * uses a fixed key order and must read back equal. Per-server maps are keyed by text made from
 * project and server number, and the later tests follow such keys back to numbers and into the
 * alert settings of one project.
 */
#include "corvane/core/AppSettings.h"

#include <limits>
#include <unordered_set>

#include <gtest/gtest.h>

namespace corvane {
namespace {

using fernhold::Decimal;
using fernhold::RuleConfig;
using fernhold::RuleKind;
using fernhold::ServerAlertOverride;
using Json = nlohmann::ordered_json;

const QUuid projectID = QUuid::fromString(QStringLiteral("1b4e28ba-2fa1-11d2-883f-0016d3cca427"));
const QUuid other = QUuid::fromString(QStringLiteral("6f9619ff-8b86-d011-b42d-00c04fc964ff"));
// Keys carry the project id in upper case, whereas the id above is parsed from lower case.
// Matching is exact, so the case matters.
const std::string keyPrefix = "1B4E28BA-2FA1-11D2-883F-0016D3CCA427:";

// Reports a failed read without ending the test, since gtest's ASSERT macros cannot be used in a
// function that returns a value. The defaults are returned in that case, so the caller's own
// comparisons still run.
AppSettings readOrFail(const Json& document) {
    auto read = AppSettings::read(document);
    EXPECT_TRUE(read.has_value()) << document.dump();
    return read.value_or(AppSettings{});
}

// Takes the kind as plain text so that a test can also build a rule of an unknown kind, such as
// "gpuHeat". The other fields are readable, so the kind is then the sole reason for the rule to be
// dropped.
Json ruleJson(const char* kind, double threshold) {
    return Json{{"kind", kind},
                {"enabled", true},
                {"threshold", threshold},
                {"duration", 0},
                {"delivery", "push"}};
}

std::vector<RuleKind> kindsOf(const std::vector<RuleConfig>& rules) {
    std::vector<RuleKind> out;
    for (const auto& rule : rules) {
        out.push_back(rule.kind);
    }
    return out;
}

TEST(AppSettings, DefaultsWhenNothingIsStored) {
    AppSettings defaults;
    EXPECT_EQ(defaults.pollInterval, 60);
    EXPECT_EQ(defaults.alerts.rules, RuleConfig::defaults());
    EXPECT_EQ(defaults.alerts.rules.size(), 13u);
    EXPECT_EQ(defaults.alerts.quietHours, std::nullopt);
    EXPECT_EQ(defaults.alerts.budget, std::nullopt);
    EXPECT_EQ(defaults.alerts.clearAfter, 2);
    EXPECT_EQ(defaults.priceKind, fernhold::PriceKind::net);
    EXPECT_TRUE(defaults.showsCosts);
    EXPECT_FALSE(defaults.lockWithTouchID);
    EXPECT_EQ(defaults.readout, MenuBarReadout::none);
    EXPECT_EQ(defaults.chartRange, MetricRange::hour);
    EXPECT_EQ(defaults.shortcut, PanelShortcut::controlOptionR);
    EXPECT_TRUE(defaults.compactList);
    EXPECT_TRUE(defaults.serverAlerts.empty());
    EXPECT_TRUE(defaults.serverEnvironments.empty());
    EXPECT_TRUE(defaults.serverPrices.empty());

    // An empty object is a valid document in which every key is missing, and each missing key
    // takes its default. The values below are not objects at all and give no record.
    EXPECT_EQ(readOrFail(Json::object()), defaults);
    for (const auto& notAnObject : {Json(), Json("settings"), Json::array(), Json(3)}) {
        EXPECT_EQ(AppSettings::read(notAnObject), std::nullopt) << notAnObject.dump();
    }
}

TEST(AppSettings, ADocumentWithOnlyThePollInterval) {
    AppSettings expected;
    expected.pollInterval = 120;
    EXPECT_EQ(readOrFail(Json{{"pollInterval", 120}}), expected);
}

TEST(AppSettings, PollIntervalsBelowThirtySecondsReadAsThirty) {
    // Thirty is a floor and not a rounding step: 29.5, 0 and -5 all become 30, while 45 stays 45.
    const std::pair<double, double> rows[] = {{0, 30},  {-5, 30},   {29.5, 30}, {30, 30},
                                              {45, 45}, {300, 300}, {900, 900}};
    for (const auto& [stored, expected] : rows) {
        EXPECT_EQ(readOrFail(Json{{"pollInterval", stored}}).pollInterval, expected) << stored;
    }
    // A value that is no number at all takes the default.
    for (double stored :
         {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
          std::numeric_limits<double>::quiet_NaN()}) {
        // The check for a finite number has to come before the floor. Otherwise negative infinity
        // would be raised to 30 instead of giving the default of 60.
        EXPECT_EQ(readOrFail(Json{{"pollInterval", stored}}).pollInterval,
                  AppSettings{}.pollInterval)
            << stored;
    }
}

TEST(AppSettings, AKeyOfTheWrongTypeTakesItsDefaultAndSparesTheOthers) {
    const std::pair<const char*, Json> rows[] = {
        {"pollInterval", "90"},
        {"pollInterval", true},
        {"alerts", "rules"},
        {"alerts", Json{{"rules", 3}, {"clearAfter", 2}}},
        {"alerts", Json{{"rules", Json::array()}}},
        {"priceKind", "Gross"},
        {"priceKind", 1},
        {"showsCosts", "false"},
        {"showsCosts", 0},
        {"lockWithTouchID", "yes"},
        {"readout", "memory"},
        {"chartRange", "12h"},
        {"chartRange", 1},
        {"shortcut", "controlShiftR"},
        {"compactList", nullptr},
        {"serverAlerts", Json::array()},
        {"serverEnvironments", "production"},
        {"serverPrices", Json::array({1})},
    };
    // Each row spoils one key. Raw values are matched with their case, so "Gross" is as unreadable
    // as a number, and booleans and numbers do not stand in for each other: `true` is no interval
    // and 0 is no flag.
    for (const auto& [key, bad] : rows) {
        SCOPED_TRACE(std::string(key) + " = " + bad.dump());
        // A readable neighbour shows that the bad key costs only itself.
        const bool neighbourIsInterval = std::string(key) != "pollInterval";
        // The neighbour is given a value other than its default (300 against 60, or false against
        // true). If the whole document were thrown away, the result would differ from `expected`.
        Json document =
            neighbourIsInterval ? Json{{"pollInterval", 300}} : Json{{"compactList", false}};
        document[key] = bad;
        AppSettings expected;
        if (neighbourIsInterval) {
            expected.pollInterval = 300;
        } else {
            expected.compactList = false;
        }
        EXPECT_EQ(readOrFail(document), expected);
    }
}

TEST(AppSettings, AnUnreadableRuleIsDroppedAloneAndMissingKindsAreAppended) {
    Json document{{"alerts",
                   {{"rules", Json::array({ruleJson("memory", 0.7), ruleJson("gpuHeat", 80),
                                           ruleJson("serverDown", 5), ruleJson("memory", 0.5)})},
                    {"quietHours", {{"startMinute", 1320}, {"endMinute", 420}}},
                    {"clearAfter", 4}}}};
    AppSettings settings = readOrFail(document);

    // The stored rules keep their order and values, the duplicate included; the rule of an
    // unknown kind is gone; the missing kinds follow in their default order.
    std::vector<RuleKind> expectedKinds{RuleKind::memory, RuleKind::serverDown, RuleKind::memory};
    for (const auto& rule : RuleConfig::defaults()) {
        if (rule.kind != RuleKind::memory && rule.kind != RuleKind::serverDown) {
            expectedKinds.push_back(rule.kind);
        }
    }
    EXPECT_EQ(kindsOf(settings.alerts.rules), expectedKinds);
    EXPECT_EQ(settings.alerts.rules[0].threshold, 0.7);
    EXPECT_EQ(settings.alerts.rules[1].threshold, 5);
    EXPECT_EQ(settings.alerts.rules[2].threshold, 0.5);
    // The first default, serverDown, is already stored, so the first rule to be appended is the
    // second default.
    EXPECT_EQ(settings.alerts.rules[3], RuleConfig::defaults()[1]);  // sustainedCPU
    EXPECT_EQ(settings.alerts.quietHours, (fernhold::QuietHours{1320, 420}));
    EXPECT_EQ(settings.alerts.clearAfter, 4);
}

TEST(AppSettings, AnUnreadableMapEntryIsDroppedAlone) {
    const std::string a = keyPrefix + "1", b = keyPrefix + "2", c = keyPrefix + "3";
    const std::string d = keyPrefix + "4", e = keyPrefix + "5", f = keyPrefix + "6",
                      g = keyPrefix + "7";
    // Each map mixes readable entries with bad ones. Among the prices, the string "12", zero, the
    // negative number, 1e200 and null must go, which leaves 12.5 and 99. Among the overrides, `b`
    // has an unknown mode and `c` has a known mode but no "rules" key, so both are dropped whole.
    Json document{
        {"serverEnvironments", {{a, "production"}, {b, "qa"}, {c, 5}}},
        {"serverPrices",
         {{a, 12.5}, {b, "12"}, {c, 99}, {d, 0}, {e, -4.5}, {f, 1e200}, {g, nullptr}}},
        {"serverAlerts",
         {{a,
           {{"mode", "custom"},
            {"rules", Json::array({ruleJson("memory", 0.8), ruleJson("gpuHeat", 1)})}}},
          {b, {{"mode", "sometimes"}, {"rules", Json::array()}}},
          {c, {{"mode", "off"}}}}},
    };
    AppSettings settings = readOrFail(document);
    EXPECT_EQ(settings.serverEnvironments,
              (std::map<std::string, ServerEnvironment>{{a, ServerEnvironment::production}}));
    EXPECT_EQ(settings.serverPrices,
              (std::map<std::string, Decimal>{{a, *Decimal::parse("12.5")}, {c, 99}}));
    ASSERT_EQ(settings.serverAlerts.size(), 1u);
    const ServerAlertOverride& kept = settings.serverAlerts.at(a);
    EXPECT_EQ(kept.mode, ServerAlertOverride::Mode::custom);
    // The unknown rule is dropped here too, but the missing kinds are not appended as they are in
    // the global list. An override holds just the rules stored for it.
    EXPECT_EQ(kindsOf(kept.rules), std::vector<RuleKind>{RuleKind::memory});
    EXPECT_EQ(kept.rules[0].threshold, 0.8);
}

// Gives every written field a value other than its default, so that a key lost in writing or
// reading shows up as a difference. A new field of the record should get such a value here as
// well.
AppSettings fullRecord() {
    AppSettings settings;
    settings.pollInterval = 120;
    settings.alerts.rules[1].threshold = 95;
    settings.alerts.quietHours = fernhold::QuietHours{1320, 420};
    settings.alerts.budget = Decimal(250);
    settings.alerts.clearAfter = 3;
    settings.priceKind = fernhold::PriceKind::gross;
    settings.showsCosts = false;
    settings.lockWithTouchID = true;
    settings.readout = MenuBarReadout::cost;
    settings.chartRange = MetricRange::week;
    settings.shortcut = PanelShortcut::optionCommandR;
    settings.compactList = false;
    RuleConfig memory = RuleConfig::defaults()[8];
    memory.threshold = 0.75;
    settings.serverAlerts[keyPrefix + "7"] = {ServerAlertOverride::Mode::custom, {memory}};
    settings.serverAlerts[keyPrefix + "8"] = {ServerAlertOverride::Mode::off, {}};
    // Stored as a choice in its own right, so the entry must survive the round trip and not be
    // taken for an absent one.
    settings.serverEnvironments[keyPrefix + "7"] = ServerEnvironment::none;
    settings.serverEnvironments[keyPrefix + "8"] = ServerEnvironment::staging;
    settings.serverPrices[keyPrefix + "7"] = *Decimal::parse("12.5");
    settings.serverPrices[keyPrefix + "8"] = Decimal(20);
    // 0.1 has no exact binary form, so this price shows that the trip through a JSON number brings
    // back the same Decimal.
    settings.serverPrices[keyPrefix + "9"] = *Decimal::parse("0.1");
    return settings;
}

TEST(AppSettings, WritesTheTwelveKeysInTheirOrder) {
    AppSettings settings = fullRecord();
    settings.alerts.servers[7] = {ServerAlertOverride::Mode::off, {}};  // never written
    Json json = settings.toJson();

    // An ordered_json object keeps the order in which keys were inserted, so iterating over it
    // shows the order toJson() writes them in.
    std::vector<std::string> keys;
    for (const auto& [key, value] : json.items()) {
        keys.push_back(key);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"pollInterval", "alerts", "priceKind", "showsCosts",
                                              "lockWithTouchID", "serverAlerts", "readout",
                                              "chartRange", "shortcut", "compactList",
                                              "serverEnvironments", "serverPrices"}));
    EXPECT_EQ(json["pollInterval"], 120);
    EXPECT_EQ(json["alerts"]["clearAfter"], 3);
    EXPECT_EQ(json["alerts"]["budget"], 250);
    EXPECT_FALSE(json["alerts"].contains("servers"));
    EXPECT_EQ(json["priceKind"], "gross");
    EXPECT_EQ(json["readout"], "cost");
    EXPECT_EQ(json["chartRange"], "7d");
    EXPECT_EQ(json["shortcut"], "optionCommandR");
    // Compares text so that the order of the inner keys counts too. The empty rule list is written
    // out, which matters because an override without "rules" is dropped on reading.
    EXPECT_EQ(json["serverAlerts"][keyPrefix + "8"].dump(), R"({"mode":"off","rules":[]})");
    EXPECT_EQ(json["serverEnvironments"][keyPrefix + "7"], "none");
    // Prices are written as numbers and not as strings, and a whole one has no decimal point:
    // Decimal(20) becomes 20.
    EXPECT_EQ(json["serverPrices"].dump(),
              "{\"" + keyPrefix + "7\":12.5,\"" + keyPrefix + "8\":20,\"" + keyPrefix + "9\":0.1}");

    // What is written reads back equal (the overrides of `alerts` are not part of the record's
    // stored form).
    settings.alerts.servers.clear();
    EXPECT_EQ(readOrFail(json), settings);
    // Goes through text as well, since the parser may pick other number types than the ones
    // toJson() put in.
    EXPECT_EQ(readOrFail(Json::parse(json.dump())), settings);
    // Without quiet hours and budget those keys are left out.
    EXPECT_FALSE(AppSettings{}.toJson()["alerts"].contains("quietHours"));
    EXPECT_FALSE(AppSettings{}.toJson()["alerts"].contains("budget"));
}

TEST(AppSettings, ServerKeysAndTheirNumbers) {
    EXPECT_EQ(serverKey(projectID, 42), keyPrefix + "42");
    EXPECT_EQ(serverKey(projectID, -3), keyPrefix + "-3");

    // After the exact prefix comes one optional sign and then at least one ASCII digit, with
    // nothing before, between or after. The number must fit into 64 bits: 9223372036854775807 is
    // the largest accepted, and one more gives no number instead of wrapping around. The prefix
    // must be that of the project asked for, in upper case.
    const std::pair<std::string, std::optional<std::int64_t>> rows[] = {
        {keyPrefix + "42", 42},
        {keyPrefix + "-3", -3},
        {keyPrefix + "+5", 5},
        {keyPrefix + "9223372036854775807", INT64_MAX},
        {keyPrefix + "-9223372036854775808", INT64_MIN},
        {keyPrefix + "9223372036854775808", std::nullopt},
        {keyPrefix, std::nullopt},
        {keyPrefix + "+", std::nullopt},
        {keyPrefix + "-", std::nullopt},
        {keyPrefix + "abc", std::nullopt},
        {keyPrefix + "4x", std::nullopt},
        {keyPrefix + " 4", std::nullopt},
        {keyPrefix + "+-4", std::nullopt},
        {keyPrefix + "\xD9\xA1", std::nullopt},  // an Arabic-Indic digit one
        {"1b4e28ba-2fa1-11d2-883f-0016d3cca427:4", std::nullopt},
        {"6F9619FF-8B86-D011-B42D-00C04FC964FF:4", std::nullopt},
        {"4", std::nullopt},
    };
    for (const auto& [key, expected] : rows) {
        EXPECT_EQ(serverNumber(key, projectID), expected) << key;
    }
}

TEST(AppSettings, ServersNarrowsAMapToOneProject) {
    // Two keys name a server of the first project. The bare prefix and "web" have the right
    // project but no number, and the last entry belongs to the other project, where its number 1
    // does not clash with the first entry.
    std::map<std::string, int> map{
        {keyPrefix + "1", 10},   {keyPrefix + "22", 20},    {keyPrefix, 30},
        {keyPrefix + "web", 40}, {serverKey(other, 1), 50},
    };
    EXPECT_EQ(AppSettings::servers(map, projectID),
              (std::map<std::int64_t, int>{{1, 10}, {22, 20}}));
    EXPECT_EQ(AppSettings::servers(map, other), (std::map<std::int64_t, int>{{1, 50}}));
}

TEST(AppSettings, AlertSettingsOfAProject) {
    AppSettings settings;
    // A second budget rule shows that only the first one is switched off.
    RuleConfig extraBudget = RuleConfig::defaults()[5];
    // The index into the defaults is checked first, because the checks on rules[5] below rely on
    // the budget rule being there.
    ASSERT_EQ(extraBudget.kind, RuleKind::budget);
    settings.alerts.rules.push_back(extraBudget);
    settings.alerts.budget = Decimal(999);  // never what a projectID gets
    ServerAlertOverride off{ServerAlertOverride::Mode::off, {}};
    ServerAlertOverride custom{ServerAlertOverride::Mode::custom, {RuleConfig::defaults()[0]}};
    // Server 7 appears under both projects with different modes, so mixing up the projects would
    // show. The key ending in "x" has no server number and must disappear.
    settings.serverAlerts = {{serverKey(projectID, 7), off},
                             {serverKey(projectID, 8), custom},
                             {serverKey(other, 7), custom},
                             {keyPrefix + "x", custom}};

    // The budget comes from the argument, not from the stored 999. The servers map is filled from
    // serverAlerts, narrowed to this project and keyed by plain numbers.
    fernhold::AlertSettings shown = settings.alertSettings(projectID, Decimal(100));
    EXPECT_EQ(shown.budget, Decimal(100));
    EXPECT_EQ(shown.rules, settings.alerts.rules);
    EXPECT_EQ(shown.servers, (std::map<std::int64_t, ServerAlertOverride>{{7, off}, {8, custom}}));
    EXPECT_EQ(settings.alertSettings(projectID, std::nullopt).budget, std::nullopt);

    settings.showsCosts = false;
    fernhold::AlertSettings hidden = settings.alertSettings(projectID, Decimal(100));
    // With costs hidden, the budget passed in is dropped and the first budget rule is switched off
    // in the returned copy. The server overrides are still handed over.
    EXPECT_EQ(hidden.budget, std::nullopt);
    EXPECT_FALSE(hidden.rules[5].enabled);
    EXPECT_TRUE(hidden.rules.back().enabled);  // the later budget rule stays as stored
    EXPECT_EQ(hidden.rules.back().kind, RuleKind::budget);
    EXPECT_EQ(hidden.servers.size(), 2u);
    EXPECT_EQ(settings.alertSettings(other, std::nullopt).servers,
              (std::map<std::int64_t, ServerAlertOverride>{{7, custom}}));
}

TEST(MenuBarReadout, RawValues) {
    const std::pair<MenuBarReadout, const char*> rows[] = {{MenuBarReadout::none, "none"},
                                                           {MenuBarReadout::cpu, "cpu"},
                                                           {MenuBarReadout::cost, "cost"},
                                                           {MenuBarReadout::alerts, "alerts"}};
    // One index runs through both lists, so the rows must stand in the order of
    // allMenuBarReadouts. Each value is turned into text and back.
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        EXPECT_EQ(allMenuBarReadouts[i], rows[i].first);
        EXPECT_EQ(rawValue(rows[i].first), rows[i].second);
        EXPECT_EQ(parseMenuBarReadout(rows[i].second), rows[i].first);
    }
    EXPECT_EQ(parseMenuBarReadout("CPU"), std::nullopt);
}

TEST(PanelShortcut, RawValuesAndLabels) {
    struct Row {
        PanelShortcut shortcut;
        const char* raw;
        const char* label;
    };
    // The stored text keeps the words control, option and command, while the label shown to the
    // user says Ctrl, Alt and Super. Changing a label leaves saved settings readable; changing a
    // raw value does not.
    const Row rows[] = {
        {PanelShortcut::off, "off", "Off"},
        {PanelShortcut::controlOptionR, "controlOptionR", "Ctrl+Alt+R"},
        {PanelShortcut::controlOptionSpace, "controlOptionSpace", "Ctrl+Alt+Space"},
        {PanelShortcut::optionCommandR, "optionCommandR", "Alt+Super+R"},
    };
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        EXPECT_EQ(allPanelShortcuts[i], rows[i].shortcut);
        EXPECT_EQ(rawValue(rows[i].shortcut), rows[i].raw);
        EXPECT_EQ(parsePanelShortcut(rows[i].raw), rows[i].shortcut);
        EXPECT_EQ(label(rows[i].shortcut), QString::fromLatin1(rows[i].label));
    }
    // Parsing takes the raw value "off" and not the label "Off".
    EXPECT_EQ(parsePanelShortcut("Off"), std::nullopt);
}

TEST(SettingsPage, EqualityAndHashingFollowCaseAndProject) {
    EXPECT_EQ(SettingsPage::general(), SettingsPage::general());
    EXPECT_NE(SettingsPage::general(), SettingsPage::alerts());
    EXPECT_EQ(SettingsPage::project(projectID), SettingsPage::project(projectID));
    EXPECT_NE(SettingsPage::project(projectID), SettingsPage::project(other));
    EXPECT_EQ(SettingsPage::project(projectID).projectID(), projectID);
    // Pages without a project answer with a null id, so a caller can ask without first checking
    // which page it has.
    EXPECT_TRUE(SettingsPage::about().projectID().isNull());

    // Seven pages go in, but general and the first project's page each appear twice, which leaves
    // five.
    std::unordered_set<SettingsPage> pages{
        SettingsPage::general(),      SettingsPage::alerts(),
        SettingsPage::about(),        SettingsPage::project(projectID),
        SettingsPage::project(other), SettingsPage::project(projectID),
        SettingsPage::general()};
    EXPECT_EQ(pages.size(), 5u);
    EXPECT_TRUE(pages.contains(SettingsPage::project(other)));
    // Equal pages must hash alike or the set above could not find them. Nothing is asked of the
    // hashes of unequal pages, which may collide.
    EXPECT_EQ(std::hash<SettingsPage>{}(SettingsPage::project(projectID)),
              std::hash<SettingsPage>{}(SettingsPage::project(projectID)));
}

}  // namespace
}  // namespace corvane
