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
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include "corvane/shell/panel/PopoverView.h"
#include "corvane/shell/servers/ServerList.h"
#include "corvane/shell/servers/ServerRowNames.h"
#include "support/Waiting.h"
#include "support/core/FakeHetznerClient.h"
#include "support/ui/FakeServerListModel.h"
#include "support/ui/PanelFixture.h"
#include "support/ui/PanelStandIns.h"
#include "support/ui/ScreenReaderBusFixture.h"
#include "support/ui/ServerFixtures.h"
#include "support/ui/ServerListOver.h"
#include "support/ui/Settle.h"

namespace corvane::testing {
namespace {

constexpr const char* pollToldVariable = "CORVANE_POLL_TOLD";
constexpr const char* pollToldEndLine = "poll told";
constexpr int servers = 60;
/// More than this many events waiting is a flood to Orca 43 (`_inFlood`, event_manager.py).
constexpr std::size_t orcaFlood = 50;

/// What Qt tells, one line an event: "told <event> <class> <object name>", or "dropped ..." for
/// one Orca drops as it arrives.
std::vector<std::string>* pollToldLines = nullptr;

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

void recordPollTold(QAccessibleEvent* event) {
    if (pollToldLines == nullptr || event->object() == nullptr) {
        return;
    }
    const bool showing =
        event->type() == QAccessible::ObjectShow || event->type() == QAccessible::ObjectHide;
    QAccessibleInterface* face = event->accessibleInterface();
    const bool queued = !showing || (face != nullptr && showingHeard(face->role()));
    pollToldLines->push_back(std::string(queued ? "told " : "dropped ") + kindOf(event->type()) +
                             " " + event->object()->metaObject()->className() + " " +
                             event->object()->objectName().toStdString());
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
    PanelWorld world;
    const Project beta = project("beta");
    world.setProjects({beta});
    std::vector<fernhold::Server> list;
    for (int id = 1; id <= servers; ++id) {
        list.push_back(cannedServer(id, "node-" + std::to_string(id)));
    }
    world.poll(beta, list);
    FakeServerListModel listModel;
    listModel.setScope({beta});
    int poll = 0;
    listModel.setData(beta.id, betaPolled(list, poll));
    PanelPages pages;
    pages.serverList = serverListOver(listModel);
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* view = new PopoverView(world.model, world.actions, withStandIns(pages), world.clock);
    column->addWidget(view);
    window.resize(PopoverView::width, 900);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, patienceMs));
    ASSERT_TRUE(waitUntilSettled(window));
    // The bridge is on once it reached the accessibility bus.
    ASSERT_TRUE(spinUntil([] { return QAccessible::isActive(); }));

    std::vector<std::string> lines;
    pollToldLines = &lines;
    const QAccessible::UpdateHandler before = QAccessible::installUpdateHandler(recordPollTold);
    const auto row = [&](int server) {
        return view->findChild<QWidget*>(serverrownames::rowName(server));
    };
    const auto polled = [&](const char* phase) {
        lines.push_back(std::string("phase ") + phase);
        listModel.setData(beta.id, betaPolled(list, ++poll));
        EXPECT_TRUE(waitUntilSettled(window));
    };
    const auto press = [&](const char* phase, auto key) {
        lines.push_back(std::string("phase ") + phase);
        QWidget* target =
            QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : view;
        QTest::keyClick(target, key);
        EXPECT_TRUE(waitUntilSettled(window));
    };
    for (const bool compact : {true, false}) {
        const std::string form = compact ? "compact " : "detailed ";
        // Made or moved by the test, not counted.
        lines.emplace_back("phase - " + form + "rows made and the keyboard on one");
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
        polled((form + "poll").c_str());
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
        press((form + "n").c_str(), 'n');
        press((form + "z").c_str(), 'z');
        polled((form + "poll while searched").c_str());
        press((form + "BackSpace back to sixty").c_str(), Qt::Key_Backspace);
        press((form + "BackSpace out of the search").c_str(), Qt::Key_Backspace);
    }
    QAccessible::installUpdateHandler(before);
    pollToldLines = nullptr;
    for (const std::string& line : lines) {
        std::cout << line << '\n';
    }
    std::cout << pollToldEndLine << std::endl;
}

/// One phase and what Qt told during it.
struct PhaseTold {
    std::string phase;
    std::vector<std::string> told;
};

std::vector<PhaseTold> phasesTold(const QString& output) {
    std::vector<PhaseTold> out;
    for (const QString& line : output.split(QLatin1Char('\n'))) {
        const std::string text = line.trimmed().toStdString();
        if (text.rfind("phase ", 0) == 0) {
            out.push_back({text.substr(6), {}});
        } else if (text.rfind("told ", 0) == 0 && !out.empty()) {
            out.back().told.push_back(text.substr(5));
        }
    }
    return out;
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
    const std::vector<PhaseTold> phases = phasesTold(output);
    ASSERT_EQ(phases.size(), 14u) << output.toStdString();
    for (const PhaseTold& phase : phases) {
        if (phase.phase.rfind("- ", 0) == 0) {
            continue;
        }
        SCOPED_TRACE(phase.phase);
        std::string all;
        for (const std::string& told : phase.told) {
            all += told + "\n";
        }
        std::cout << phase.phase << ": " << phase.told.size() << " events\n";
        EXPECT_LE(phase.told.size(), orcaFlood) << all;
        if (endsWith(phase.phase, " poll")) {
            // The row the keyboard is on tells its new words.
            EXPECT_NE(std::find(phase.told.begin(), phase.told.end(),
                                "name " +
                                    std::string(phase.phase.rfind("compact", 0) == 0
                                                    ? "corvane::CompactServerRow"
                                                    : "corvane::ServerRow") +
                                    " server2"),
                      phase.told.end())
                << all;
        }
        if (endsWith(phase.phase, "back to sixty")) {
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
