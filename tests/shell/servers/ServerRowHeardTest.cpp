// What a screen reader hears of a server row in either form: one element, its status first, then
// each fact the row shows once, each figure after its title, in the order shown.

#include <QAccessible>
#include <QApplication>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "corvane/kit/Format.h"
#include "corvane/shell/servers/CompactServerRow.h"
#include "corvane/shell/servers/ServerRow.h"
#include "support/ui/DrawnTexts.h"
#include "support/ui/Heard.h"
#include "support/ui/RowPlace.h"
#include "support/ui/ServerFixtures.h"

namespace corvane {
namespace {

using fernhold::ServerStatus;
using fernhold::Severity;
using testing::firing;
using testing::makeServer;
using testing::metricsWith;
using testing::typeAndPlace;

struct RowCase {
    const char* what;
    ServerStatus status;
    bool alerting = false;
    /// Outgoing traffic in TB, of an allowance of 100 TB.
    std::optional<std::int64_t> outgoing;
    /// What each form is heard as after "<status>, db, ".
    QString compact;
    QString detailed;
};

/// Either form of a row is one element heard as the screen shows it: the status dot's label first
/// (a server with an alert does not sound like one without), the name, then each figure after its
/// title. A status the row shows again (the compact row's figure, the detailed row's meta line and
/// its CPU figure) is heard once; the outgoing rate's arrow and the traffic share's dot are heard
/// as the titles they stand for, the detailed row's captions.
TEST(ServerRowHeard, EachFactOnceEachFigureAfterItsTitleInTheOrderShown) {
    const QString place = typeAndPlace();
    const QString detailedFigures = QStringLiteral("CPU · 1 h, 12%, Disk I/O, 40 /s, Net out, ");
    const std::vector<RowCase> cases = {
        {"running", ServerStatus::running, false, std::nullopt,
         "Running, db, CPU, 12%, " + place + ", Net out, 3 KB/s",
         "Running, db, " + place + ", " + detailedFigures + "3 KB/s"},
        {"running with an alert, past its traffic allowance", ServerStatus::running, true, 109,
         "Running, alert, db, CPU, 12%, " + place + ", Net out, 3 KB/s, Traffic this period, 109%",
         "Running, alert, db, " + place + ", " + detailedFigures +
             "3 KB/s, Traffic this period, 109 TB / 100 TB"},
        {"off, its traffic half used", ServerStatus::off, false, 50,
         "Off, db, " + place + ", Traffic this period, 50%",
         "Off, db, " + place +
             ", Disk I/O, no data, Net out, no data, Traffic this period, 50 TB / 100 TB"},
        // The CPU figure of a server that is not running says "Off": another fact than the
        // status "Migrating", so the detailed row keeps it.
        {"migrating", ServerStatus::migrating, false, std::nullopt, "Migrating, db, " + place,
         "Migrating, db, " + place + ", CPU · 1 h, Off, Disk I/O, no data, Net out, no data"},
    };
    const auto metrics = metricsWith({{fernhold::MetricSeries::cpu, {12}},
                                      {fernhold::MetricSeries::diskIOPSRead, {30}},
                                      {fernhold::MetricSeries::diskIOPSWrite, {10}},
                                      {fernhold::MetricSeries::networkBandwidthOut, {3000}}});
    const auto alert = firing("x:3", Severity::warning);
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto server = makeServer(3, "db", c.status);
        if (c.outgoing) {
            constexpr std::int64_t TiB = std::int64_t(1) << 40;
            server.outgoingTraffic = *c.outgoing * TiB;
            server.includedTraffic = 100 * TiB;
        }
        ServerRowInput input;
        input.server = &server;
        input.metrics = &metrics;
        input.alert = c.alerting ? &alert : nullptr;
        CompactServerRow compact;
        compact.setLook(CompactServerRow::look(input));
        ServerRow detailed;
        detailed.setLook(ServerRow::look(input));
        EXPECT_EQ(testing::heard(&compact), (testing::Heard{c.compact, "button", ""}));
        EXPECT_EQ(testing::heard(&detailed), (testing::Heard{c.detailed, "button", ""}));
        for (QWidget* row : {static_cast<QWidget*>(&compact), static_cast<QWidget*>(&detailed)}) {
            EXPECT_EQ(QAccessible::queryAccessibleInterface(row)->childCount(), 0);
        }
    }
}

/// A server's name is the user's text: drawn and heard as it is, markup, ampersands and all, in
/// either form.
TEST(ServerRowHeard, ANameIsShownAndHeardAsTyped) {
    const std::string typed = "<img src=x> <b>R&&D</b> & co";
    const QString name = QString::fromStdString(typed);
    const auto server = makeServer(3, typed);
    ServerRowInput input;
    input.server = &server;
    CompactServerRow compact;
    compact.setLook(CompactServerRow::look(input));
    ServerRow detailed;
    detailed.setLook(ServerRow::look(input));
    for (QWidget* row : {static_cast<QWidget*>(&compact), static_cast<QWidget*>(&detailed)}) {
        row->resize(600, row->sizeHint().height());
        EXPECT_TRUE(testing::heard(row).name.startsWith(QStringLiteral("Running, ") + name +
                                                        QStringLiteral(", ")))
            << testing::heard(row).name.toStdString();
        EXPECT_TRUE(testing::drawnTextList(*row).contains(name))
            << testing::drawnTextList(*row).join(QStringLiteral(" | ")).toStdString();
    }
}

}  // namespace
}  // namespace corvane
