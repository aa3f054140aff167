// How much a poll and a search tell a screen reader of a panel over sixty servers, read from Qt's
// accessibility events on a real X display with the bridge on. Orca 43 counts the events waiting
// behind the one it handles and takes more than fifty for a flood (`_inFlood` in its
// event_manager.py): from then on it drops a notification's showing and any name's change of a
// control the keyboard is not on (`_processDuringFlood`). The answers a user waits for, the
// search's count among them, come with such a burst: one poll, or one key of the search, tells
// fewer than fifty events in all, even if Orca had handled none of them yet, so that no burst
// floods it. The control the keyboard is on tells its change; a row elsewhere answers its current
// words when asked.
// Run under scripts/test-session (CORVANE_TEST_SESSION_BUS), which gives a private session bus.

#include <QAccessible>
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "corvane/shell/panel/PopoverView.h"
#include "corvane/shell/servers/ServerList.h"
#include "corvane/shell/servers/ServerRowNames.h"
#include "support/Waiting.h"
#include "support/core/FakeHetznerClient.h"
#include "support/ui/FakeServerListModel.h"
#include "support/ui/PanelFixture.h"
#include "support/ui/ScreenReaderBusFixture.h"
#include "support/ui/ServerFixtures.h"
#include "support/ui/Settle.h"
#include "support/ui/ToldLines.h"
#include "support/ui/ToldPanel.h"

namespace corvane::testing {
namespace {

constexpr const char* pollToldVariable = "CORVANE_POLL_TOLD";
constexpr const char* pollToldEndLine = "poll told";
constexpr int servers = 60;
/// More than this many events waiting is a flood to Orca 43 (`_inFlood`, event_manager.py).
constexpr std::size_t orcaFlood = 50;

std::string kindOf(QAccessible::Event type) {
    switch (type) {
        case QAccessible::ObjectShow:
            return "show";
        case QAccessible::ObjectHide:
            return "hide";
        case QAccessible::NameChanged:
            return "name";
        case QAccessible::DescriptionChanged:
            return "description";
        case QAccessible::Focus:
            return "focus";
        default:
            return "event" + std::to_string(static_cast<int>(type));
    }
}

/// Whether Orca takes the showing or hiding of an element of this role into its queue. It drops
/// the others as they arrive, before they count (`_ignore`: it follows the showing of
/// notifications, alerts, dialogs, panels, menus, tool tips, status bars and animations only).
/// The roles that a panel, a filler or a grouping may be exported as count too, to be safe.
bool showingHeard(QAccessible::Role role) {
    switch (role) {
        case QAccessible::Notification:
        case QAccessible::AlertMessage:
        case QAccessible::Dialog:
        case QAccessible::Pane:
        case QAccessible::Grouping:
        case QAccessible::Client:
        case QAccessible::PopupMenu:
        case QAccessible::ToolTip:
        case QAccessible::StatusBar:
        case QAccessible::Animation:
            return true;
        default:
            return false;
    }
}

/// The start of an event's line: "told <event>", or "dropped <event>" for one Orca drops as it
/// arrives.
std::optional<std::string> pollTold(const QAccessibleEvent& event) {
    const bool showing =
        event.type() == QAccessible::ObjectShow || event.type() == QAccessible::ObjectHide;
    QAccessibleInterface* face = event.accessibleInterface();
    const bool queued = !showing || (face != nullptr && showingHeard(face->role()));
    return std::string(queued ? "told " : "dropped ") + kindOf(event.type());
}

/// A poll's data of Beta's sixty servers "node-1" to "node-60": every server's CPU and outgoing
/// rate differ from one poll to the next.
ProjectData betaPolled(const std::vector<fernhold::Server>& list, int poll) {
    ProjectData data;
    data.servers = list;
    for (const fernhold::Server& server : list) {
        const double cpu = 3 + static_cast<double>((server.id + 7 * poll) % 90);
        const double out = 1000 * (1 + poll) + static_cast<double>(server.id);
        data.metrics[server.id] =
            metricsWith({{fernhold::MetricSeries::cpu, {cpu, cpu}},
                         {fernhold::MetricSeries::networkBandwidthOut, {out}}});
    }
    data.lastUpdated = at(poll);
    return data;
}

/// The words a screen reader reads of `widget` when it asks.
QString askedName(QWidget* widget) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face == nullptr ? QString() : face->text(QAccessible::Name);
}

/// Runs on a real X display with the accessibility bridge on, inside the process the case below
/// starts; disabled elsewhere. A panel over Beta's sixty servers, in each row form: a poll with the
/// keyboard on node-2's row; "n" typed, which all match, then "z", which leaves every row out; a
/// poll while they are out; BackSpace, which brings the sixty back; BackSpace again, out of the
/// search. Prints each phase and what Qt told during it.
TEST(PollToldInside, DISABLED_PollsAndSearchesSixtyRows) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    ToldPanel panel(servers);
    const Project& beta = panel.beta;
    const std::vector<fernhold::Server>& list = panel.servers;
    FakeServerListModel& listModel = panel.listModel;
    int poll = 0;
    listModel.setData(beta.id, betaPolled(list, poll));
    ASSERT_NO_FATAL_FAILURE(panel.show());
    QWidget& window = panel.window;
    PopoverView* view = panel.view;

    ToldLines told("phase", pollTold);
    const auto row = [&](int server) {
        return view->findChild<QWidget*>(serverrownames::rowName(server));
    };
    const auto polled = [&](const std::string& phase) {
        told.start(phase);
        listModel.setData(beta.id, betaPolled(list, ++poll));
        EXPECT_TRUE(waitUntilSettled(window));
    };
    const auto press = [&](const std::string& phase, auto key) {
        told.start(phase);
        pressSettled(window, view, key);
    };
    for (const bool compact : {true, false}) {
        const std::string form = compact ? "compact " : "detailed ";
        // Made or moved by the test, not counted.
        told.start("- " + form + "rows made and the keyboard on one");
        if (!compact) {
            AppSettings detailed;
            detailed.compactList = false;
            listModel.setSettings(detailed);
            ASSERT_TRUE(waitUntilSettled(window));
        }
        QWidget* focused = row(2);
        ASSERT_NE(focused, nullptr);
        focused->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(spinUntil([&] { return focused->hasFocus(); }));
        ASSERT_TRUE(waitUntilSettled(window));
        polled(form + "poll");
        // A row the keyboard is not on answers with the figures of the poll, told or not.
        const ProjectData now = betaPolled(list, poll);
        for (const int server : {1, 30, servers}) {
            SCOPED_TRACE(form + "node-" + std::to_string(server));
            ASSERT_NE(row(server), nullptr);
            const double cpu = now.metrics.at(server).series.at("cpu").back().value;
            EXPECT_TRUE(askedName(row(server)).contains(QString::number(cpu, 'f', 0) + u'%'))
                << askedName(row(server)).toStdString();
        }
        // "n" matches all sixty, "nz" none.
        press(form + "n", 'n');
        press(form + "z", 'z');
        polled(form + "poll while searched");
        press(form + "BackSpace back to sixty", Qt::Key_Backspace);
        press(form + "BackSpace out of the search", Qt::Key_Backspace);
    }
    told.print(pollToldEndLine);
}

bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

class PollToldTest : public ScreenReaderBusFixture {};

TEST_F(PollToldTest, APollOrASearchOverSixtyRowsTellsFewerEventsThanFloodOrca) {
    ASSERT_TRUE(startInside(QStringLiteral("PollToldInside.DISABLED_PollsAndSearchesSixtyRows"),
                            QString::fromLatin1(pollToldVariable), QStringLiteral("1"),
                            pollToldEndLine))
        << output.toStdString() << inside.readAllStandardError().toStdString();
    expectInsidePassed();
    const std::vector<StretchTold> phases = stretchesTold(output, "phase");
    ASSERT_EQ(phases.size(), 14u) << output.toStdString();
    for (const StretchTold& phase : phases) {
        if (phase.name.rfind("- ", 0) == 0) {
            continue;
        }
        SCOPED_TRACE(phase.name);
        const std::string all = toldText(phase);
        std::cout << phase.name << ": " << phase.told.size() << " events\n";
        EXPECT_LE(phase.told.size(), orcaFlood) << all;
        if (endsWith(phase.name, " poll")) {
            // The row the keyboard is on tells its new words.
            EXPECT_NE(std::find(phase.told.begin(), phase.told.end(),
                                "name " +
                                    std::string(phase.name.rfind("compact", 0) == 0
                                                    ? "corvane::CompactServerRow"
                                                    : "corvane::ServerRow") +
                                    " server2"),
                      phase.told.end())
                << all;
        }
        if (endsWith(phase.name, "back to sixty")) {
            // The count of the sixty matches is told with them.
            EXPECT_NE(std::find_if(phase.told.begin(), phase.told.end(),
                                   [](const std::string& told) {
                                       return told.rfind("show ", 0) == 0 &&
                                              endsWith(told, " searchCount");
                                   }),
                      phase.told.end())
                << all;
        }
    }
}

}  // namespace
}  // namespace corvane::testing
