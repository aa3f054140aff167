// The fact tiles of a server's Details tab: the derived texts (state since, status and its help,
// ages, commands, address mask, firewalls, backups, protection, price and cost), and the grid
// over a real page state: which tiles show, the address button, the alert mode, the price tiles.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QSignalSpy>
#include <QtTest/QTest>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "corvane/core/AppSettings.h"
#include "corvane/core/SettingsPage.h"
#include "corvane/detail/AddressEyeSymbol.h"
#include "corvane/detail/AddressTile.h"
#include "corvane/detail/FactTile.h"
#include "corvane/detail/ServerFacts.h"
#include "corvane/detail/ServerFactsGrid.h"
#include "corvane/detail/ServerPageState.h"
#include "corvane/kit/Symbols.h"
#include "corvane/kit/Theme.h"
#include "corvane/kit/Tip.h"
#include "fernhold/support/Calendar.h"
#include "support/ui/AppearanceGrabs.h"
#include "support/ui/Parts.h"
#include "support/ui/ServerPageFixture.h"
#include "support/ui/Settle.h"
#include "support/ui/TextInk.h"

namespace corvane::testing {
namespace {

using namespace std::chrono_literals;
using fernhold::ServerStatus;

const fernhold::Instant factsNow = fernhold::instantFromSecondsSince1970(1'750'000'000);

fernhold::ServerAction factsAction(std::string command, std::string status,
                                   std::chrono::seconds before) {
    fernhold::ServerAction action;
    action.command = std::move(command);
    action.status = std::move(status);
    action.started = factsNow - before;
    return action;
}

fernhold::Decimal factsMoney(const char* text) {
    return *fernhold::Decimal::parse(text);
}

TEST(ServerFactsTest, AgeIsTheWholeLargestUnit) {
    struct Case {
        fernhold::Instant date;
        const char* text;
    };
    for (const Case& c : {
             Case{factsNow - 30s, "1 min"}, Case{factsNow - 3599s, "59 min"},
             Case{factsNow - 3600s, "1 h"}, Case{factsNow - 86399s, "23 h"},
             Case{factsNow - 86400s, "1 d"}, Case{factsNow - 10 * 86400s - 3600s, "10 d"},
             Case{factsNow + 600s, "1 min"},  // in the future
         }) {
        EXPECT_EQ(serverfacts::age(c.date, factsNow), c.text) << c.text;
    }
}

TEST(ServerFactsTest, CommandsReadAsTitles) {
    struct Case {
        const char* command;
        const char* title;
    };
    for (const Case& c : {
             Case{"shutdown_server", "Shutdown"},
             Case{"rebuild_server", "Rebuild"},
             Case{"start_server", "Start"},
             Case{"change_server_type", "Change type"},
             Case{"attach_iso", "Attach iso"},
             Case{"enable_rescue", "Enable rescue"},
         }) {
        EXPECT_EQ(serverfacts::commandTitle(c.command), c.title) << c.command;
    }

    const std::vector<fernhold::ServerAction> actions{
        factsAction("shutdown_server", "error", 7200s),
        factsAction("start_server", "success", 9000s)};
    EXPECT_EQ(serverfacts::lastActionTitle(actions, factsNow), "Last action · 2 h ago");
    EXPECT_EQ(serverfacts::lastActionText(actions), "Shutdown");
    EXPECT_EQ(serverfacts::lastActionTitle({}, factsNow), "Last action");
    EXPECT_EQ(serverfacts::lastActionText({}), "None in 90 days");
}

TEST(ServerFactsTest, StateSinceStatusTextAndHelp) {
    const QString fromAction = "Counted from the last start, stop or restart made through Hetzner.";
    const QString fromCreation =
        "Counted from when the server was created. Restarts from inside the OS are not visible to "
        "the API.";
    struct Case {
        const char* name;
        ServerStatus status;
        std::vector<fernhold::ServerAction> actions;
        bool loaded;
        std::optional<serverfacts::Since> since;
        QString text;
        QString helpStart;  ///< empty: no help
        QString helpEnd;
    };
    const fernhold::Instant created = factsNow - 40 * 86400s;
    for (const Case& c : {
             Case{"running, failed start then reboot",
                  ServerStatus::running,
                  {factsAction("start_server", "error", 3600s),
                   factsAction("reboot_server", "success", 3 * 3600s),
                   factsAction("start_server", "success", 5 * 3600s)},
                  true,
                  serverfacts::Since{factsNow - 3 * 3600s, true},
                  "Running · 3 h",
                  "Running for 3h. Since ",
                  fromAction},
             Case{"running, nothing qualifies",
                  ServerStatus::running,
                  {factsAction("shutdown_server", "success", 3600s),
                   factsAction("start_server", "running", 600s)},
                  true,
                  serverfacts::Since{created, false},
                  "Running · 1 month",
                  "Running for 1 month, 9 days. Since ",
                  fromCreation},
             Case{"off, the newest stop failed",
                  ServerStatus::off,
                  {factsAction("start_server", "success", 60s),
                   factsAction("shutdown_server", "error", 2 * 3600s),
                   factsAction("stop_server", "success", 4 * 3600s)},
                  true,
                  serverfacts::Since{factsNow - 2 * 3600s, true},
                  "Off · 2 h",
                  "Off for 2h. Since ",
                  fromAction},
             Case{"off, no stop",
                  ServerStatus::off,
                  {factsAction("start_server", "success", 60s)},
                  true,
                  std::nullopt,
                  "Off",
                  "",
                  ""},
             Case{"starting",
                  ServerStatus::starting,
                  {factsAction("start_server", "success", 60s)},
                  true,
                  std::nullopt,
                  "Starting",
                  "",
                  ""},
             Case{
                 "migrating", ServerStatus::migrating, {}, true, std::nullopt, "Migrating", "", ""},
             Case{"running, actions not loaded",
                  ServerStatus::running,
                  {factsAction("reboot_server", "success", 60s)},
                  false,
                  std::nullopt,
                  "Running",
                  "",
                  ""},
         }) {
        fernhold::Server server = cannedServer(1, "web", c.status);
        server.created = created;
        const std::optional<serverfacts::Since> since =
            serverfacts::stateSince(server, c.actions, c.loaded);
        EXPECT_EQ(since, c.since) << c.name;
        EXPECT_EQ(serverfacts::statusText(c.status, since, factsNow), c.text) << c.name;
        const std::optional<QString> help = serverfacts::statusHelp(c.status, since, factsNow);
        if (c.helpStart.isEmpty()) {
            EXPECT_EQ(help, std::nullopt) << c.name;
        } else {
            ASSERT_TRUE(help.has_value()) << c.name;
            EXPECT_TRUE(help->startsWith(c.helpStart)) << c.name << ": " << help->toStdString();
            EXPECT_TRUE(help->endsWith(". " + c.helpEnd)) << c.name << ": " << help->toStdString();
        }
    }
}

TEST(ServerFactsTest, AddressesAreMaskedCharacterByCharacter) {
    EXPECT_EQ(serverfacts::maskedAddress("123.4.5.67"), "•••.•.•.••");
    EXPECT_EQ(serverfacts::maskedAddress("2a01:4f8::1"), "••••:•••::•");

    fernhold::Server server = cannedServer(1, "web");
    EXPECT_EQ(serverfacts::addressText(server, true), "None");
    server.publicNet.ipv4 = fernhold::PublicNet::Address{1, "123.4.5.67", false};
    EXPECT_EQ(serverfacts::addressText(server, false), "•••.•.•.••");
    EXPECT_EQ(serverfacts::addressText(server, true), "123.4.5.67");
}

TEST(ServerFactsTest, FirewallsByNameIdOrQuestionMark) {
    using Ref = fernhold::PublicNet::FirewallRef;
    struct Case {
        const char* name;
        std::optional<std::vector<Ref>> refs;
        QString text;
    };
    const std::map<std::int64_t, std::string> names{{7, "web"}, {8, "db <admin>"}};
    for (const Case& c : {
             Case{"absent", std::nullopt, "None"},
             Case{"empty", std::vector<Ref>{}, "None"},
             Case{"no id", std::vector<Ref>{{std::nullopt, "applied"}}, "#?"},
             Case{"not loaded", std::vector<Ref>{{42, "applied"}}, "#42"},
             Case{"names in order", std::vector<Ref>{{8, "applied"}, {7, std::nullopt}},
                  "db <admin>, web"},
             Case{"pending",
                  std::vector<Ref>{{7, "pending"}, {42, "pending"}, {std::nullopt, "pending"}},
                  "web (pending), #42 (pending), #? (pending)"},
             Case{"pending only exactly", std::vector<Ref>{{7, "Pending"}}, "web"},
         }) {
        fernhold::Server server = cannedServer(1, "web");
        server.publicNet.firewalls = c.refs;
        EXPECT_EQ(serverfacts::firewallText(server, names), c.text) << c.name;
    }
}

TEST(ServerFactsTest, TrafficBackupsAlertsAndProtection) {
    fernhold::Server server = cannedServer(1, "web");
    server.outgoingTraffic = 5LL << 30;
    EXPECT_EQ(serverfacts::trafficText(server), "-");
    server.includedTraffic = 20LL << 40;
    EXPECT_EQ(serverfacts::trafficText(server), "5.0 GB of 20 TB");
    server.outgoingTraffic.reset();
    EXPECT_EQ(serverfacts::trafficText(server), "1 KB of 20 TB");

    EXPECT_EQ(serverfacts::backupsText(server), "Off");
    server.backupWindow = "22-02";
    EXPECT_EQ(serverfacts::backupsText(server), "Enabled · 22-02 UTC");

    using Mode = fernhold::ServerAlertOverride::Mode;
    EXPECT_EQ(serverfacts::alertText(Mode::global), "Global rules");
    EXPECT_EQ(serverfacts::alertText(Mode::custom), "Custom");
    EXPECT_EQ(serverfacts::alertText(Mode::off), "Off");
    EXPECT_EQ(serverfacts::alertSymbol(Mode::custom), "bell");
    EXPECT_EQ(serverfacts::alertSymbol(Mode::off), "bell.slash");

    struct Case {
        bool deleteLocked;
        bool rebuildLocked;
        const char* text;
        bool accent;
    };
    for (const Case& c : {
             Case{true, true, "Delete and rebuild locked", true},
             Case{true, false, "Delete locked", true},
             Case{false, true, "Rebuild locked", false},
             Case{false, false, "Off", false},
         }) {
        const serverfacts::Protection shown =
            serverfacts::protection({c.deleteLocked, c.rebuildLocked});
        EXPECT_EQ(shown.text, c.text);
        EXPECT_EQ(shown.accent, c.accent) << c.text;
    }
}

fernhold::CostReport factsReport(fernhold::PriceKind kind, std::string currency = "EUR") {
    fernhold::CostReport report;
    report.currency = std::move(currency);
    report.priceKind = kind;
    return report;
}

TEST(ServerFactsTest, PriceByUserPriceElseListPriceElseUnknown) {
    const QString userHelp = "The monthly price you entered. Click to change or clear it.";
    const QString listHelp =
        "Hetzner's list price for this server type. Click to enter the price you pay.";
    fernhold::Pricing pricing;
    pricing.currency = "EUR";
    pricing.vatRate = 19;
    fernhold::Server listed = cannedServer(42, "web");
    fernhold::LocationPrice fsn1;
    fsn1.location = "fsn1";
    fsn1.priceMonthly = {factsMoney("3.79"), factsMoney("4.5101")};
    listed.serverType.prices = {fsn1};
    fernhold::Server elsewhere = listed;
    elsewhere.location.name = "hel1";

    using fernhold::PriceKind;
    struct Case {
        const char* name;
        fernhold::Server server;
        std::map<std::int64_t, fernhold::Decimal> prices;
        PriceKind kind;
        serverfacts::Price price;
    };
    for (const Case& c : {
             Case{"user, net",
                  listed,
                  {{42, factsMoney("10")}},
                  PriceKind::net,
                  {"Your price", "€10.00 a month", userHelp}},
             Case{"user, gross",
                  listed,
                  {{42, factsMoney("10")}},
                  PriceKind::gross,
                  {"Your price", "€11.90 a month", userHelp}},
             Case{"user price of zero",
                  listed,
                  {{42, factsMoney("0")}},
                  PriceKind::net,
                  {"List price", "€3.79 a month", listHelp}},
             Case{"another server's price",
                  listed,
                  {{43, factsMoney("10")}},
                  PriceKind::gross,
                  {"List price", "€4.51 a month", listHelp}},
             Case{"no price here",
                  elsewhere,
                  {},
                  PriceKind::net,
                  {"List price", "Unknown", listHelp}},
         }) {
        const fernhold::CostEstimator estimator(pricing, c.kind, c.prices);
        const serverfacts::Price shown =
            serverfacts::price(c.server, estimator, factsReport(c.kind));
        EXPECT_EQ(shown.title, c.price.title) << c.name;
        EXPECT_EQ(shown.value, c.price.value) << c.name;
        EXPECT_EQ(shown.help, c.price.help) << c.name;
    }
}

TEST(ServerFactsTest, CostSumsOnlyTheServersOwnAndBackupLines) {
    using Kind = fernhold::CostLine::Kind;
    auto line = [](Kind kind, std::int64_t id, const char* amount) {
        fernhold::CostLine made;
        made.kind = kind;
        made.resourceID = id;
        made.monthToDate = factsMoney(amount);
        return made;
    };
    fernhold::CostReport report = factsReport(fernhold::PriceKind::net);
    report.lines = {line(Kind::server, 42, "1.105"), line(Kind::backup, 42, "0.221"),
                    line(Kind::volume, 42, "5"),     line(Kind::primaryIP, 42, "0.5"),
                    line(Kind::server, 43, "9"),     line(Kind::backup, 43, "1.8")};
    EXPECT_EQ(serverfacts::costSum(report, 42), factsMoney("1.326"));
    EXPECT_EQ(serverfacts::costText(report, 42), "€1.33");
    EXPECT_EQ(serverfacts::costSum(report, 44), fernhold::Decimal(0));
    EXPECT_EQ(serverfacts::costText(report, 44), "€0.00");
    EXPECT_EQ(serverfacts::costText(factsReport(fernhold::PriceKind::net, "USD"), 42), "$0.00");
}

// ---- The grid over a page's state ----

class ServerFactsGridTest : public ::testing::Test {
protected:
    ServerFactsGrid& make() {
        state = std::make_unique<ServerPageState>(world.model, world.actions, world.project,
                                                  world.server, MetricRange::hour);
        grid = std::make_unique<ServerFactsGrid>(*state);
        grid->setFixedWidth(358);
        grid->show();
        return *grid;
    }
    int shownTiles() const {
        int shown = 0;
        for (QWidget* tile : grid->tiles()) {
            shown += tile->isVisibleTo(grid.get()) ? 1 : 0;
        }
        return shown;
    }
    /// Gives the server the public IPv4 123.4.5.67, makes the grid and finds its address tile.
    AddressTile& addressTileWithPublicIPv4() {
        fernhold::Server server = world.server;
        server.publicNet.ipv4 = fernhold::PublicNet::Address{1, "123.4.5.67", false};
        world.update(server);
        return *part<AddressTile>(make(), "addressFact");
    }
    void withReport() {
        fernhold::CostReport report;
        report.currency = "EUR";
        world.model.setCosts(
            world.project.id, report,
            fernhold::CostEstimator(std::nullopt, fernhold::PriceKind::net,
                                    {{ServerPageWorld::serverID, factsMoney("7")}}));
    }

    ServerPageWorld world;
    std::unique_ptr<ServerPageState> state;
    std::unique_ptr<ServerFactsGrid> grid;
};

TEST_F(ServerFactsGridTest, EightTilesWithoutACostReportTenWithOne) {
    ServerFactsGrid& facts = make();
    EXPECT_EQ(shownTiles(), 8);
    withReport();
    EXPECT_EQ(shownTiles(), 10);
    EXPECT_EQ(part<FactTile>(facts, "priceFact")->title(), "Your price");
    EXPECT_EQ(part<FactTile>(facts, "priceFact")->value(), "€7.00 a month");
    EXPECT_EQ(part<FactTile>(facts, "costFact")->title(), "Cost this month");
    EXPECT_EQ(part<FactTile>(facts, "costFact")->value(), "€0.00");
    EXPECT_EQ(part<FactTile>(facts, "costFact")->help(), serverfacts::costHelp);
    // The two price tiles fill the fifth row.
    facts.layout()->activate();
    EXPECT_EQ(part<FactTile>(facts, "priceFact")->y(), part<FactTile>(facts, "costFact")->y());
    EXPECT_GT(part<FactTile>(facts, "priceFact")->y(),
              part<FactTile>(facts, "protectionFact")->y());

    world.model.setCosts(world.project.id, std::nullopt,
                         fernhold::CostEstimator(std::nullopt, fernhold::PriceKind::net, {}));
    EXPECT_EQ(shownTiles(), 8);
}

TEST_F(ServerFactsGridTest, ThePriceAndTheCostShareTheRowBelowEveryFact) {
    ServerFactsGrid& facts = make();
    withReport();
    facts.layout()->activate();
    QWidget* price = part<FactTile>(facts, "priceFact");
    QWidget* cost = part<FactTile>(facts, "costFact");
    EXPECT_EQ(price->y(), cost->y());
    EXPECT_LT(price->x(), cost->x());
    EXPECT_EQ(price->x(), part<FactTile>(facts, "statusFact")->x());
    for (QWidget* tile : facts.tiles()) {
        if (tile != price && tile != cost) {
            EXPECT_GT(price->y(), tile->y()) << tile->objectName().toStdString();
        }
    }
}

TEST_F(ServerFactsGridTest, EveryTileDrawsASymbolOfItsOwn) {
    // A name without a drawing would show the dashed square of an unknown symbol.
    ServerFactsGrid& facts = make();
    withReport();
    for (QWidget* tile : facts.tiles()) {
        if (auto* fact = qobject_cast<FactTile*>(tile)) {
            EXPECT_TRUE(Symbols::has(fact->symbol()))
                << tile->objectName().toStdString() << " " << fact->symbol().toStdString();
        }
    }
}

TEST_F(ServerFactsGridTest, ThePriceTilesRequestTheProjectsPageAndShowTheSettingsOnce) {
    int shown = 0;
    std::optional<SettingsPage> requestedWhenShown;
    world.actions.setShowSettings([&] {
        ++shown;
        requestedWhenShown = world.settings.requestedPage();
    });
    ServerFactsGrid& facts = make();
    withReport();
    for (FactTile* tile : {part<FactTile>(facts, "priceFact"), part<FactTile>(facts, "costFact")}) {
        shown = 0;
        world.settings.setRequestedPage(std::nullopt);
        QTest::mouseClick(tile, Qt::LeftButton);
        EXPECT_EQ(shown, 1) << tile->title().toStdString();
        EXPECT_EQ(requestedWhenShown, SettingsPage::project(world.project.id));
    }
    // Other tiles do nothing on a click.
    shown = 0;
    QTest::mouseClick(part<FactTile>(facts, "statusFact"), Qt::LeftButton);
    EXPECT_EQ(shown, 0);
}

TEST_F(ServerFactsGridTest, TheEyeShowsAndHidesTheAddress) {
    AddressTile* tile = &addressTileWithPublicIPv4();
    QAbstractButton* eye = part<QAbstractButton>(*tile, "addressEye");
    EXPECT_EQ(part<QLabel>(*tile, "addressValue")->text(), "•••.•.•.••");
    EXPECT_TRUE(part<QLabel>(*tile, "addressValue")->textInteractionFlags() &
                Qt::TextSelectableByMouse);
    ASSERT_TRUE(eye->isVisibleTo(tile));
    EXPECT_EQ(part<AddressEyeSymbol>(*eye, "addressEyeSymbol")->name(), "eye");
    EXPECT_EQ(eye->toolTip(), "Show address");
    EXPECT_EQ(eye->accessibleName(), "Show address");

    QTest::mouseClick(eye, Qt::LeftButton);
    EXPECT_TRUE(state->showsIP());
    EXPECT_EQ(part<QLabel>(*tile, "addressValue")->text(), "123.4.5.67");
    EXPECT_EQ(part<AddressEyeSymbol>(*eye, "addressEyeSymbol")->name(), "eye.slash");
    EXPECT_EQ(eye->toolTip(), "Hide address");
    EXPECT_EQ(eye->accessibleName(), "Hide address");

    QTest::mouseClick(eye, Qt::LeftButton);
    EXPECT_FALSE(state->showsIP());
    EXPECT_EQ(part<QLabel>(*tile, "addressValue")->text(), "•••.•.•.••");

    fernhold::Server server = world.server;
    server.publicNet.ipv4.reset();
    world.update(server);
    EXPECT_EQ(part<QLabel>(*tile, "addressValue")->text(), "None");
    EXPECT_FALSE(eye->isVisibleTo(tile));
}

/// The eye is a control whose symbol is all there is of it: as drawn (at its size, with its
/// anti-aliased strokes) its ink stands out by 3:1 from the tile below it, in light and dark,
/// showing and hiding.
TEST_F(ServerFactsGridTest, TheEyeStandsOutFromItsTile) {
    auto* tile = &addressTileWithPublicIPv4();
    ServerFactsGrid& facts = *grid;
    auto* eye = part<QAbstractButton>(*tile, "addressEye");
    auto* symbol = part<AddressEyeSymbol>(*eye, "addressEyeSymbol");
    inLightAndDark([&](Appearance appearance) {
        for (bool shown : {false, true}) {
            if (state->showsIP() != shown) {
                QTest::mouseClick(eye, Qt::LeftButton);
            }
            waitUntilSettled(facts);

            // The tile as it shows; its surface beside the symbol, inside the button's corner.
            const QImage shot = facts.grab().toImage();
            const QRect button(eye->mapTo(&facts, QPoint(0, 0)), eye->size());
            const QColor surface = shot.pixelColor(button.topLeft() + QPoint(1, 1));
            EXPECT_EQ(surface, shot.pixelColor(tile->mapTo(&facts, QPoint(tile->width() / 2, 2))));
            double strongest = 1;
            for (int y = button.top(); y <= button.bottom(); ++y) {
                for (int x = button.left(); x <= button.right(); ++x) {
                    strongest =
                        std::max(strongest, Theme::contrast(shot.pixelColor(x, y), surface));
                }
            }
            EXPECT_GE(strongest, 3.0)
                << appearanceName(appearance).toStdString() << " " << symbol->name().toStdString();
            keepGrab(shot, QStringLiteral("facts-address-") + symbol->name(), appearance);
        }
    });
}

/// The captions drawn in green (Status while running, Protection while locked) read at 4.5:1 on
/// their tiles as drawn on the panel, in light and dark, and stay green.
TEST_F(ServerFactsGridTest, GreenCaptionsReadOnTheirTiles) {
    fernhold::Server server = world.server;
    server.status = ServerStatus::running;
    server.protection = {true, false};
    world.update(server);
    ServerFactsGrid& facts = make();
    inLightAndDark([&](Appearance appearance) {
        const QColor panel = Theme::surfaceOf(QApplication::palette(), ThemeColor::panel);
        for (const char* tile : {"statusFact", "protectionFact"}) {
            SCOPED_TRACE(appearanceName(appearance).toStdString() + " " + tile);
            auto* root = part<QWidget>(facts, tile);
            const QString caption = tile == std::string("statusFact")
                                        ? QStringLiteral("Status")
                                        : QStringLiteral("Protection");
            QLabel* label = labelShowing(*root, caption);
            ASSERT_NE(label, nullptr);
            const std::optional<TextReading> read = readText(facts, *label, caption, panel);
            ASSERT_TRUE(read.has_value());
            EXPECT_EQ(read->surface,
                      drawnOver(facts, panel)
                          .pixelColor(root->mapTo(&facts, QPoint(root->width() / 2, 2)) * 2));
            EXPECT_GE(read->contrast, 4.5)
                << read->ink.name().toStdString() << " on " << read->surface.name().toStdString();
            EXPECT_TRUE(isShadeOf(read->ink, ThemeColor::green)) << read->ink.name().toStdString();
        }
        keepGrab(drawnOver(facts, panel), QStringLiteral("status-text-facts"), appearance);
    });
}

TEST_F(ServerFactsGridTest, TilesFollowTheLoadsTheServerAndTheSettings) {
    fernhold::Server server = world.server;
    server.status = ServerStatus::running;
    server.created = world.clock->now() - 48h;
    server.protection = {true, false};
    server.publicNet.firewalls = std::vector<fernhold::PublicNet::FirewallRef>{{7, "applied"}};
    world.update(server);
    fernhold::Firewall firewall;
    firewall.id = 7;
    firewall.name = "web";
    world.client->setFirewalls({firewall});
    fernhold::ServerAction reboot;
    reboot.command = "reboot_server";
    reboot.status = "success";
    reboot.started = world.clock->now() - 2h;
    reboot.resources = {{ServerPageWorld::serverID, "server"}};
    world.client->setActionsOf(ServerPageWorld::serverID, {reboot});

    ServerFactsGrid& facts = make();
    // Before the loads: the name alone, no help, the last action unknown, firewalls by id.
    EXPECT_EQ(part<FactTile>(facts, "statusFact")->value(), "Running");
    EXPECT_EQ(part<FactTile>(facts, "statusFact")->help(), "");
    EXPECT_EQ(part<FactTile>(facts, "statusFact")->accent(), ThemeColor::green);
    EXPECT_EQ(part<FactTile>(facts, "lastActionFact")->title(), "Last action");
    EXPECT_EQ(part<FactTile>(facts, "lastActionFact")->value(), "None in 90 days");
    EXPECT_EQ(part<FactTile>(facts, "firewallFact")->value(), "#7");
    EXPECT_EQ(part<FactTile>(facts, "protectionFact")->value(), "Delete locked");
    EXPECT_EQ(part<FactTile>(facts, "protectionFact")->accent(), ThemeColor::green);

    QSignalSpy firewalls(state.get(), &ServerPageState::firewallsChanged);
    state->start();
    ASSERT_TRUE(spinUntil([&] { return firewalls.count() == 1; }));
    EXPECT_EQ(part<FactTile>(facts, "statusFact")->value(), "Running · 2 h");
    EXPECT_TRUE(part<FactTile>(facts, "statusFact")->help().startsWith("Running for 2h. Since "));
    EXPECT_EQ(part<FactTile>(facts, "lastActionFact")->title(), "Last action · 2 h ago");
    EXPECT_EQ(part<FactTile>(facts, "lastActionFact")->value(), "Reboot");
    EXPECT_EQ(part<FactTile>(facts, "firewallFact")->value(), "web");

    // The server starts anew: no accent and no help, and the tip is gone.
    server.status = ServerStatus::starting;
    world.update(server);
    EXPECT_EQ(part<FactTile>(facts, "statusFact")->value(), "Starting");
    EXPECT_EQ(part<FactTile>(facts, "statusFact")->accent(), std::nullopt);
    EXPECT_EQ(Tip::of(part<FactTile>(facts, "statusFact")), nullptr);
    EXPECT_TRUE(part<FactTile>(facts, "statusFact")->accessibleDescription().isEmpty());

    EXPECT_EQ(part<FactTile>(facts, "alertsFact")->value(), "Global rules");
    EXPECT_EQ(part<FactTile>(facts, "alertsFact")->symbol(), "bell");
    fernhold::ServerAlertOverride off;
    off.mode = fernhold::ServerAlertOverride::Mode::off;
    world.settings.setOverride(off, world.project.id, ServerPageWorld::serverID);
    EXPECT_EQ(part<FactTile>(facts, "alertsFact")->value(), "Off");
    EXPECT_EQ(part<FactTile>(facts, "alertsFact")->symbol(), "bell.slash");
}

}  // namespace
}  // namespace corvane::testing
