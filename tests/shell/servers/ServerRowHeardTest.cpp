// What a screen reader hears of a server row in either form: one element, its status first.

#include <QAccessible>
#include <QApplication>

#include <gtest/gtest.h>

#include <vector>

#include "corvane/shell/servers/CompactServerRow.h"
#include "corvane/shell/servers/ServerRow.h"
#include "support/ui/Heard.h"
#include "support/ui/ServerFixtures.h"

namespace corvane {
namespace {

using fernhold::ServerStatus;
using fernhold::Severity;
using testing::cpuMetrics;
using testing::firing;
using testing::makeServer;

/// Either form of a row is one element that a screen reader hears with its status first, as the
/// status dot's label says it: a server with an alert does not sound like one without.
TEST(ServerRowHeard, TheCompactRowIsHeardAsTheDetailedRowIsStatusFirst) {
    struct Case {
        ServerStatus status;
        bool alerting;
        QString heardFirst;
        /// The compact row's figure as heard: the CPU said to be the CPU, a status alone.
        QString figure;
    };
    const std::vector<Case> cases = {
        {ServerStatus::running, false, "Running, db, ", "CPU, 12%"},
        {ServerStatus::running, true, "Running, alert, db, ", "CPU, 12%"},
        {ServerStatus::off, false, "Off, db, ", "Off"},
        {ServerStatus::migrating, false, "Migrating, db, ", "Migrating"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.heardFirst.toStdString());
        const auto server = makeServer(3, "db", c.status);
        const auto metrics = cpuMetrics({12});
        const auto alert = firing("x:3", Severity::warning);
        ServerRowInput input;
        input.server = &server;
        input.metrics = &metrics;
        input.alert = c.alerting ? &alert : nullptr;
        CompactServerRow compact;
        compact.setLook(CompactServerRow::look(input));
        ServerRow detailed;
        detailed.setLook(ServerRow::look(input));
        for (QWidget* row : {static_cast<QWidget*>(&compact), static_cast<QWidget*>(&detailed)}) {
            const testing::Heard heard = testing::heard(row);
            EXPECT_TRUE(heard.name.startsWith(c.heardFirst)) << heard.name.toStdString();
            EXPECT_EQ(heard.role, "button");
            EXPECT_EQ(QAccessible::queryAccessibleInterface(row)->childCount(), 0);
        }
        // The compact row goes on with what it shows: the figure, said to be the CPU as the
        // detailed row says it, and the type and place.
        const CompactServerRow::Look look = CompactServerRow::look(input);
        EXPECT_TRUE(testing::heard(&compact).name.startsWith(c.heardFirst + c.figure +
                                                             QStringLiteral(", ") + look.detail))
            << testing::heard(&compact).name.toStdString();
    }
}

}  // namespace
}  // namespace corvane
