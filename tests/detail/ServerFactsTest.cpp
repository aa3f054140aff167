// The fact tiles' texts of a server's Details tab: state since, status and its help, ages,
// commands, address mask, firewalls, backups, protection, price and cost. The grid itself is
// tested in ServerFactsGridTest.cpp.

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

// Checks the functions that turn a server, its actions, prices and costs into the tiles' texts,
// with no grid or page involved. The current time is passed in as this fixed instant, and the test
// dates are offsets from it, so ages and durations do not depend on the clock. Most tests run a
// table of cases through one function and print the case on failure. For the status, the start
// found by stateSince is handed on to statusText and statusHelp, so the three are tested as the
// chain they form. Small builders supply the actions, amounts and reports.
const fernhold::Instant factsNow = fernhold::instantFromSecondsSince1970(1'750'000'000);

fernhold::ServerAction factsAction(std::string command, std::string status,
                                   std::chrono::seconds before) {
    // The offset counts back from factsNow, so a larger value is an older action. The resources
    // stay unset, as the functions tested here get their list of actions directly.
    fernhold::ServerAction action;
    action.command = std::move(command);
    action.status = std::move(status);
    action.started = factsNow - before;
    return action;
}

fernhold::Decimal factsMoney(const char* text) {
    // Dereferenced without a check, so the text must be a valid decimal number. Parsing from text
    // keeps amounts such as 4.5101 exact, which a double would not.
    return *fernhold::Decimal::parse(text);
}

TEST(ServerFactsTest, AgeIsTheWholeLargestUnit) {
    struct Case {
        fernhold::Instant date;
        const char* text;
    };
    // The cases sit on both sides of each change of unit, and the rest is cut off, not rounded:
    // 3599 s is 59 min and 3600 s is 1 h, while 10 days and an hour is 10 d. One minute is the
    // least shown, for 30 s as well as for a date in the future.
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
    // The word "server" is dropped wherever it stands, at the end of "shutdown_server" and in the
    // middle of "change_server_type". The remaining underscores become spaces and only the first
    // letter is raised, hence "Attach iso".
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

    // The first action failed and is still the one reported: the tile tells what was last tried,
    // not what last worked. Its 7200 s give the 2 h in the title.
    const std::vector<fernhold::ServerAction> actions{
        factsAction("shutdown_server", "error", 7200s),
        factsAction("start_server", "success", 9000s)};
    EXPECT_EQ(serverfacts::lastActionTitle(actions, factsNow), "Last action · 2 h ago");
    EXPECT_EQ(serverfacts::lastActionText(actions), "Shutdown");
    // With no actions the title loses its age, while the text says that there was none.
    EXPECT_EQ(serverfacts::lastActionTitle({}, factsNow), "Last action");
    EXPECT_EQ(serverfacts::lastActionText({}), "None in 90 days");
}

TEST(ServerFactsTest, StateSinceStatusTextAndHelp) {
    const QString fromAction = "Counted from the last start, stop or restart made through Hetzner.";
    const QString fromCreation =
        "Counted from when the server was created. Restarts from inside the OS are not visible to "
        "the API.";
    // The help holds a formatted date between its two halves. Only its start and its end are
    // compared, so the cases do not depend on how that date is written.
    struct Case {
        const char* name;
        ServerStatus status;
        std::vector<fernhold::ServerAction> actions;
        // False means that the list may not be relied on yet. No start is given then, even if the
        // list holds an action that would qualify.
        bool loaded;
        // The flag in Since tells whether the time comes from an action or from the server's
        // creation, and with that which of the two explanations ends the help.
        std::optional<serverfacts::Since> since;
        QString text;
        QString helpStart;  ///< empty: no help
        QString helpEnd;
    };
    // These 40 days cover one calendar month of 31 days and 9 more, which gives "1 month, 9 days"
    // in the help. The short status text keeps only the largest unit.
    const fernhold::Instant created = factsNow - 40 * 86400s;
    // For a running server a start or reboot counts only once it has succeeded; failed and
    // unfinished ones are skipped, and without any the creation date is used. For a server that is
    // off, a stop counts even if it ended in an error, so the one 2 h ago wins over the successful
    // one 4 h ago. Without a stop there is no fallback to the creation, and starting or migrating
    // servers get no start time at all.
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
        // Takes the start just computed and not the expected one, so a wrong start also shows up
        // as a wrong text.
        EXPECT_EQ(serverfacts::statusText(c.status, since, factsNow), c.text) << c.name;
        const std::optional<QString> help = serverfacts::statusHelp(c.status, since, factsNow);
        // An empty helpStart asks for no help at all: the result must be absent, and an empty
        // string would fail.
        if (c.helpStart.isEmpty()) {
            EXPECT_EQ(help, std::nullopt) << c.name;
        } else {
            ASSERT_TRUE(help.has_value()) << c.name;
            EXPECT_TRUE(help->startsWith(c.helpStart)) << c.name << ": " << help->toStdString();
            // The leading period and space make sure that the date sentence is closed before the
            // explanation follows.
            EXPECT_TRUE(help->endsWith(". " + c.helpEnd)) << c.name << ": " << help->toStdString();
        }
    }
}

TEST(ServerFactsTest, AddressesAreMaskedCharacterByCharacter) {
    EXPECT_EQ(serverfacts::maskedAddress("123.4.5.67"), "•••.•.•.••");
    // Letters are masked like digits, and the colons stay, including the double one. The mask thus
    // keeps the address's length and shape.
    EXPECT_EQ(serverfacts::maskedAddress("2a01:4f8::1"), "••••:•••::•");

    fernhold::Server server = cannedServer(1, "web");
    // Without an address there is nothing to mask, so the text is "None". The same server then
    // gets one, and only the flag decides between bullets and digits.
    EXPECT_EQ(serverfacts::addressText(server, true), "None");
    server.publicNet.ipv4 = fernhold::PublicNet::Address{1, "123.4.5.67", false};
    EXPECT_EQ(serverfacts::addressText(server, false), "•••.•.•.••");
    EXPECT_EQ(serverfacts::addressText(server, true), "123.4.5.67");
}

TEST(ServerFactsTest, FirewallsByNameIdOrQuestionMark) {
    using Ref = fernhold::PublicNet::FirewallRef;
    struct Case {
        const char* name;
        // Absent and empty are separate inputs that must read the same, as "None".
        std::optional<std::vector<Ref>> refs;
        QString text;
    };
    // Stands for the firewalls loaded so far. ID 42 is left out on purpose, to reach the fallback
    // to the number, and the angle brackets check that a name comes through unescaped.
    const std::map<std::int64_t, std::string> names{{7, "web"}, {8, "db <admin>"}};
    // The order follows the server's references and not the IDs: 8 before 7 gives "db <admin>,
    // web". The pending suffix needs the exact lower-case word, so "Pending" or an absent status
    // adds nothing. A reference without an ID becomes "#?" and still gets its suffix.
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
    // Sizes count in powers of 1024: 5 shifted by 30 bits is 5.0 GB, and 20 shifted by 40 bits is
    // 20 TB. Without the included amount there is nothing to compare with, so the text is a dash
    // even though the outgoing traffic is known.
    server.outgoingTraffic = 5LL << 30;
    EXPECT_EQ(serverfacts::trafficText(server), "-");
    server.includedTraffic = 20LL << 40;
    EXPECT_EQ(serverfacts::trafficText(server), "5.0 GB of 20 TB");
    // A missing outgoing figure does not lead to the dash. It reads as 1 KB, the least amount
    // shown here.
    server.outgoingTraffic.reset();
    EXPECT_EQ(serverfacts::trafficText(server), "1 KB of 20 TB");

    // The backup window alone decides: absent means off, and once present it is shown as given,
    // with UTC added.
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
        // The accent follows the delete lock alone. A server locked only against rebuilding gets
        // its text but no accent.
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
    // The report starts without lines; the cost test adds its own. The price test gives the
    // estimator the same price kind as the report, so the two always agree there.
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
    // Turns an entered price into a gross one: 10 net plus 19 percent is 11.90.
    pricing.vatRate = 19;
    fernhold::Server listed = cannedServer(42, "web");
    fernhold::LocationPrice fsn1;
    fsn1.location = "fsn1";
    // Net first, then gross. The gross amount has four decimals, so the expected "€4.51" also
    // covers rounding to cents.
    fsn1.priceMonthly = {factsMoney("3.79"), factsMoney("4.5101")};
    listed.serverType.prices = {fsn1};
    // Same server type and price list, but in a location the list has no entry for. The price must
    // then be unknown and not borrowed from the other location.
    fernhold::Server elsewhere = listed;
    elsewhere.location.name = "hel1";

    using fernhold::PriceKind;
    struct Case {
        const char* name;
        fernhold::Server server;
        // Keyed by server ID. The server under test has 42, so the entry for 43 must not be used
        // for it.
        std::map<std::int64_t, fernhold::Decimal> prices;
        PriceKind kind;
        serverfacts::Price price;
    };
    // An entered price of zero counts as none and falls through to the list price, with the title
    // and help changing along with it.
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
    // Builds one cost line with just the three fields the sum depends on: what it is for, the
    // resource's ID and the amount so far this month.
    auto line = [](Kind kind, std::int64_t id, const char* amount) {
        fernhold::CostLine made;
        made.kind = kind;
        made.resourceID = id;
        made.monthToDate = factsMoney(amount);
        return made;
    };
    fernhold::CostReport report = factsReport(fernhold::PriceKind::net);
    // The volume and the primary IP carry the ID 42 too, so matching by ID alone would add 5.5 too
    // much. Only the server and backup lines of 42 count: 1.105 + 0.221 = 1.326, which is kept
    // exact in the sum and rounded to 1.33 only in the text.
    report.lines = {line(Kind::server, 42, "1.105"), line(Kind::backup, 42, "0.221"),
                    line(Kind::volume, 42, "5"),     line(Kind::primaryIP, 42, "0.5"),
                    line(Kind::server, 43, "9"),     line(Kind::backup, 43, "1.8")};
    EXPECT_EQ(serverfacts::costSum(report, 42), factsMoney("1.326"));
    EXPECT_EQ(serverfacts::costText(report, 42), "€1.33");
    // A server without lines costs zero; it is not reported as unknown.
    EXPECT_EQ(serverfacts::costSum(report, 44), fernhold::Decimal(0));
    EXPECT_EQ(serverfacts::costText(report, 44), "€0.00");
    // The symbol comes from the report's currency, and it appears even when there is nothing to
    // sum.
    EXPECT_EQ(serverfacts::costText(factsReport(fernhold::PriceKind::net, "USD"), 42), "$0.00");
}

}  // namespace
}  // namespace corvane::testing
