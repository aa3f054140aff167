/*
 * Checks how the settings store loads one AppSettings record, saves it and announces changes to
 * it. Each test calls open() to build the store over in-memory defaults, acts on it, then looks at
 * the value held, the JSON kept under "settings", or the counts of signals and writes. Signals and
 * writes are counted apart because a change can be announced without being saved. Choices made for
 * a single server go through setters into maps of the same record, keyed by project and server
 * number. The requested page sits beside the record and has its own signal.
 */
#include "corvane/core/SettingsStore.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include "support/core/Fakes.h"

namespace corvane {
namespace {

using fernhold::Decimal;
using fernhold::RuleConfig;
using fernhold::RuleKind;
using fernhold::ServerAlertOverride;
using Json = nlohmann::ordered_json;

const QUuid project = QUuid::fromString(QStringLiteral("1b4e28ba-2fa1-11d2-883f-0016d3cca427"));
// The same id as `project`, but in upper case and with a colon, which is how the record spells its
// server keys. Server 7 is therefore stored under this text followed by "7".
const std::string prefix = "1B4E28BA-2FA1-11D2-883F-0016D3CCA427:";

fernhold::Server labelledServer(std::int64_t id, std::map<std::string, std::string> labels = {}) {
    fernhold::Server out;
    out.id = id;
    out.name = "web-" + std::to_string(id);
    out.labels = std::move(labels);
    return out;
}

/// A store over in-memory defaults, with spies on its two signals.
class SettingsStoreTest : public ::testing::Test {
protected:
    // Called by each test instead of running in SetUp, so that a test can put a document into
    // `defaults` before the store reads it. The spies are attached after construction and count
    // from zero.
    void open() {
        store = std::make_unique<SettingsStore>(defaults);
        changed = std::make_unique<QSignalSpy>(store.get(), &SettingsStore::changed);
        pageChanged =
            std::make_unique<QSignalSpy>(store.get(), &SettingsStore::requestedPageChanged);
    }
    int writes() { return defaults->writes["settings"]; }
    // Uses at(), which throws when the key is absent, so call it only after a test has seeded a
    // document or caused a write.
    const Json& stored() { return defaults->values.at("settings"); }

    // Shared so that a second store can open the same defaults. Members are destroyed in reverse
    // order, so the spies go before the store they watch.
    std::shared_ptr<testing::MemoryDefaults> defaults = std::make_shared<testing::MemoryDefaults>();
    std::unique_ptr<SettingsStore> store;
    std::unique_ptr<QSignalSpy> changed;
    std::unique_ptr<QSignalSpy> pageChanged;
};

TEST_F(SettingsStoreTest, StartsFromDefaultsAndWritesNothingUntilAChange) {
    open();
    EXPECT_EQ(store->value(), AppSettings{});
    EXPECT_EQ(store->requestedPage(), std::nullopt);
    EXPECT_EQ(writes(), 0);
}

TEST_F(SettingsStoreTest, AnUnreadableDocumentGivesDefaultsAndStaysUntilTheNextChange) {
    defaults->values["settings"] = Json("not a record");
    open();
    EXPECT_EQ(store->value(), AppSettings{});
    EXPECT_EQ(stored(), Json("not a record"));
    EXPECT_EQ(writes(), 0);
    // compactList starts as true, so this is a real difference; the whole unreadable document is
    // then replaced by the full record.
    store->modify([](AppSettings& s) { s.compactList = false; });
    EXPECT_EQ(stored(), store->value().toJson());
}

TEST_F(SettingsStoreTest, ReadsTheStoredRecordAndSavesEveryRealChange) {
    AppSettings stored;
    stored.pollInterval = 300;
    stored.readout = MenuBarReadout::alerts;
    defaults->values["settings"] = stored.toJson();
    open();
    EXPECT_EQ(store->value(), stored);

    // A whole value that is equal notifies nobody and writes nothing.
    store->setValue(stored);
    EXPECT_EQ(changed->count(), 0);
    EXPECT_EQ(writes(), 0);

    AppSettings next = stored;
    next.chartRange = MetricRange::day;
    store->setValue(next);
    EXPECT_EQ(changed->count(), 1);
    EXPECT_EQ(writes(), 1);
    // The local `stored` hides the fixture's method of that name, hence `this->`.
    EXPECT_EQ(this->stored(), next.toJson());

    // A later store over the same defaults reads what was saved.
    SettingsStore reopened(defaults);
    EXPECT_EQ(reopened.value(), next);
}

TEST_F(SettingsStoreTest, AnInPlaceChangeAlwaysNotifiesButSavesOnlyADifference) {
    open();
    // Unlike setValue, modify() signals without regard to the result, and compares only to decide
    // whether to write.
    store->modify([](AppSettings& s) { s.compactList = true; });  // already true
    EXPECT_EQ(changed->count(), 1);
    EXPECT_EQ(writes(), 0);

    store->update(RuleKind::sustainedCPU, [](RuleConfig& rule) { rule.threshold = 95; });
    EXPECT_EQ(changed->count(), 2);
    EXPECT_EQ(writes(), 1);
    EXPECT_EQ(store->rule(RuleKind::sustainedCPU).threshold, 95);
    // Index 1 is the place of sustainedCPU in the default rule list, which is saved in full even
    // though one rule changed.
    EXPECT_EQ(stored()["alerts"]["rules"][1]["threshold"], 95);
}

TEST_F(SettingsStoreTest, RuleReadsTheFirstStoredRuleElseTheDefault) {
    open();
    AppSettings settings;
    // Index 8 of the defaults is the memory rule. The list holds it twice and holds no other kind,
    // so one lookup has to choose between duplicates and another has to fall back.
    settings.alerts.rules = {RuleConfig::defaults()[8], RuleConfig::defaults()[8]};
    settings.alerts.rules[0].enabled = false;  // disabled rules count too
    settings.alerts.rules[0].threshold = 0.5;
    settings.alerts.rules[1].threshold = 0.6;
    store->setValue(settings);
    // setValue above has already signalled and written, so the later checks count from here.
    int writesBefore = writes();
    int changesBefore = changed->count();

    EXPECT_EQ(store->rule(RuleKind::memory), settings.alerts.rules[0]);
    EXPECT_EQ(store->rule(RuleKind::diskIO), RuleConfig::defaults()[4]);

    // Only the first rule of the kind is changed; a kind without a stored rule changes nothing.
    store->update(RuleKind::memory, [](RuleConfig& rule) { rule.enabled = true; });
    EXPECT_TRUE(store->value().alerts.rules[0].enabled);
    EXPECT_EQ(store->value().alerts.rules[1], settings.alerts.rules[1]);
    // No diskIO rule is stored, so the function has nothing to act on. The default is not added to
    // the list, and neither a signal nor a write follows: both counts rise by one in total, from
    // the memory update.
    store->update(RuleKind::diskIO, [](RuleConfig& rule) { rule.enabled = true; });
    EXPECT_EQ(store->value().alerts.rules.size(), 2u);
    EXPECT_EQ(writes(), writesBefore + 1);
    EXPECT_EQ(changed->count(), changesBefore + 1);
}

TEST_F(SettingsStoreTest, OverridesInGlobalModeAreRemoved) {
    open();
    ServerAlertOverride custom{ServerAlertOverride::Mode::custom, {RuleConfig::defaults()[0]}};
    store->setOverride(custom, project, 7);
    EXPECT_EQ(store->override(project, 7), custom);
    EXPECT_EQ(stored()["serverAlerts"][prefix + "7"]["mode"], "custom");

    // Global mode means that nothing is overridden, so the entry is erased and the rule passed
    // along with it is lost. Reading the server afterwards gives an empty override.
    store->setOverride({ServerAlertOverride::Mode::global, {RuleConfig::defaults()[1]}}, project,
                       7);
    EXPECT_TRUE(store->value().serverAlerts.empty());
    EXPECT_EQ(store->override(project, 7), ServerAlertOverride{});
    EXPECT_TRUE(store->override(project, 7).rules.empty());
    EXPECT_EQ(changed->count(), 2);
}

TEST_F(SettingsStoreTest, OnlyPricesAboveZeroAreKept) {
    open();
    const std::pair<std::optional<Decimal>, std::optional<Decimal>> rows[] = {
        {*Decimal::parse("12.5"), *Decimal::parse("12.5")},
        {Decimal(0), std::nullopt},
        {Decimal(-3), std::nullopt},
        {*Decimal::parse("0.01"), *Decimal::parse("0.01")},
        {std::nullopt, std::nullopt},
    };
    for (const auto& [price, expected] : rows) {
        // Start each row from a stored price, so that removal shows.
        store->setPrice(Decimal(9), project, 7);
        store->setPrice(price, project, 7);
        EXPECT_EQ(store->price(project, 7), expected) << (price ? price->toString() : "none");
        // The key itself has to be gone from the JSON, not merely set to null or zero. For 0 and
        // -3 this means that the 9 stored just before is removed.
        EXPECT_EQ(stored()["serverPrices"].contains(prefix + "7"), expected.has_value());
    }
    EXPECT_EQ(store->price(project, 8), std::nullopt);
}

TEST_F(SettingsStoreTest, TheChoiceOfNoEnvironmentIsNotAutomatic) {
    open();
    // `none` is a choice that gets stored, while nullopt erases the entry. Code that treats the
    // two alike would lose the user's decision.
    store->setEnvironment(ServerEnvironment::none, project, 7);
    EXPECT_EQ(store->environmentChoice(project, 7), ServerEnvironment::none);
    EXPECT_EQ(stored()["serverEnvironments"][prefix + "7"], "none");

    store->setEnvironment(std::nullopt, project, 7);
    EXPECT_EQ(store->environmentChoice(project, 7), std::nullopt);
    EXPECT_FALSE(stored()["serverEnvironments"].contains(prefix + "7"));
}

TEST_F(SettingsStoreTest, LegacyEnvironmentGoesOnlyToUnlabelledServersWithoutAChoice) {
    open();
    store->setEnvironment(ServerEnvironment::none, project, 3);
    // Uses the same number as server 2 below but under a random project, so it must not count as a
    // choice for that server.
    store->setEnvironment(ServerEnvironment::staging, QUuid::createUuid(), 2);  // another project
    int writesBefore = writes();

    // Server 1 has a label that names a known environment and is skipped. Server 3 already has a
    // choice, even though it is `none`. Server 4 is labelled "qa", which is no known environment,
    // so it is treated like the unlabelled server 2.
    std::vector<fernhold::Server> servers{labelledServer(1, {{"env", "staging"}}),
                                          labelledServer(2), labelledServer(3),
                                          labelledServer(4, {{"env", "qa"}})};
    store->adoptLegacyEnvironment(ServerEnvironment::production, project, servers);
    EXPECT_EQ(store->environmentChoice(project, 1), std::nullopt);
    EXPECT_EQ(store->environmentChoice(project, 2), ServerEnvironment::production);
    EXPECT_EQ(store->environmentChoice(project, 3), ServerEnvironment::none);
    EXPECT_EQ(store->environmentChoice(project, 4), ServerEnvironment::production);
    // Two servers were given an environment, yet the record is written once for the whole batch.
    EXPECT_EQ(writes(), writesBefore + 1);

    // Adopting again adds nothing and so writes nothing.
    store->adoptLegacyEnvironment(ServerEnvironment::development, project, servers);
    EXPECT_EQ(store->environmentChoice(project, 2), ServerEnvironment::production);
    EXPECT_EQ(writes(), writesBefore + 1);
}

TEST_F(SettingsStoreTest, RequestedPageNotifiesOnlyOnChangeAndIsNeverSaved) {
    open();
    store->setRequestedPage(SettingsPage::project(project));
    store->setRequestedPage(SettingsPage::project(project));
    EXPECT_EQ(pageChanged->count(), 1);
    store->setRequestedPage(SettingsPage::alerts());
    store->setRequestedPage(std::nullopt);
    store->setRequestedPage(std::nullopt);
    // Three real changes: nothing to project, project to alerts, alerts to nothing. The two
    // repeated calls add none.
    EXPECT_EQ(pageChanged->count(), 3);
    EXPECT_EQ(changed->count(), 0);
    EXPECT_EQ(writes(), 0);
}

}  // namespace
}  // namespace corvane
