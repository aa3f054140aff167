// The screenshot run's steps over a stand-in of the application, with its waits cut short, and
// the choice of its pages.

#include "corvane/snapshots/SnapshotRun.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

#include <map>

#include <gtest/gtest.h>

#include "corvane/core/SettingsStore.h"
#include "corvane/kit/AppActions.h"
#include "corvane/snapshots/SnapshotChoices.h"
#include "support/core/Fakes.h"

namespace corvane {
namespace {

using namespace corvane::testing;

const QUuid runProject{QStringLiteral("6f1c2b9e-1111-4222-8333-444455556666")};
const QUuid runOther{QStringLiteral("0a0b0c0d-1111-4222-8333-444455556666")};

// The time of creation matters just to the choice of the newest server; tests that don't look at
// that leave it at 0 for all.
SnapshotServer runServer(const QUuid& project, std::int64_t id, std::int64_t createdSeconds = 0) {
    SnapshotServer entry;
    entry.project = project;
    entry.server.id = id;
    entry.server.created = fernhold::Instant(std::chrono::seconds(createdSeconds));
    return entry;
}

// Without a port the container's list of ports stays unset, which is not the same as an empty
// list. The container choice is tested with both.
fernhold::Docker::Container runContainer(const char* name, std::optional<int> port) {
    fernhold::Docker::Container container;
    container.name = name;
    if (port) {
        fernhold::Docker::Container::Port mapping;
        mapping.privatePort = *port;
        container.ports = std::vector{mapping};
    }
    return container;
}

/// A state whose snapshot has Docker with the given containers, or no Docker at all.
AgentState runState(std::optional<std::vector<fernhold::Docker::Container>> containers) {
    // Covers two of the three states that matter: a snapshot without Docker, and Docker with a
    // list of containers that may be empty. A state with no snapshot yet is a plain AgentState{}.
    AgentState state;
    state.snapshot = fernhold::AgentSnapshot{};
    if (containers) {
        state.snapshot->docker = fernhold::Docker{};
        state.snapshot->docker->containers = *containers;
    }
    return state;
}

// The fingerprint is what makes a link count as paired. Without it the link stands for an agent
// that was set up but has not been paired.
AgentLink runLink(bool paired) {
    AgentLink link;
    if (paired) {
        link.fingerprint = std::string(64, 'a');
    }
    return link;
}

// Gives each route a short text for the list of steps. Ranges and tabs appear as their enum
// numbers, so "server 2 3" is server 2 over a week; reordering those enums changes the expected
// texts.
QString runRouteText(const PanelRoute& route) {
    return std::visit(
        [](const auto& r) -> QString {
            using R = std::decay_t<decltype(r)>;
            if constexpr (std::is_same_v<R, PanelRoute::Server>) {
                return QStringLiteral("server %1 %2").arg(r.server).arg(int(r.range));
            } else if constexpr (std::is_same_v<R, PanelRoute::Agent>) {
                return QStringLiteral("agent %1").arg(r.server);
            } else if constexpr (std::is_same_v<R, PanelRoute::ServerTab>) {
                return QStringLiteral("tab %1 %2").arg(r.server).arg(int(r.tab));
            } else if constexpr (std::is_same_v<R, PanelRoute::Container>) {
                return QStringLiteral("container %1 ").arg(r.server) + r.name;
            } else if constexpr (std::is_same_v<R, PanelRoute::Servers>) {
                return QStringLiteral("servers");
            } else if constexpr (std::is_same_v<R, PanelRoute::Costs>) {
                return QStringLiteral("costs");
            } else {
                // Takes whatever the branches above don't name, so a new kind of route would read
                // as "add" until it gets a branch of its own.
                return QStringLiteral("add");
            }
        },
        route.route);
}

/// The application as the run sees it: what it reads is set by the test, what it does is noted.
class FakeSnapshotHost final : public SnapshotHost {
public:
    // The widgets need a size for a picture to be taken of them. They are real widgets, so a
    // QApplication has to exist before a host is made.
    FakeSnapshotHost() {
        panel.resize(390, 300);
        settingsView.resize(300, 200);
    }

    // Answers by the number of calls: with costAfterChecks at 3 it says no, no, yes, and without a
    // value it says no for good. The count also tells a test how long the run waited.
    bool hasAllProjectsCost() const override {
        ++costChecks;
        return costAfterChecks && costChecks >= *costAfterChecks;
    }
    std::vector<SnapshotServer> servers() const override { return serverList; }
    std::optional<AgentLink> agentLink(const QUuid& project, std::int64_t server) const override {
        auto found = links.find({project, server});
        return found == links.end() ? std::nullopt : std::optional(found->second);
    }
    // Hands out project and server, not whether a link is paired, so an unpaired link counts as
    // much as a paired one.
    std::set<std::pair<QUuid, std::int64_t>> agentLinks() const override {
        std::set<std::pair<QUuid, std::int64_t>> out;
        for (const auto& entry : links) {
            out.insert(entry.first);
        }
        return out;
    }
    std::optional<AgentState> agentState(const QUuid& project, std::int64_t server) const override {
        auto found = states.find({project, server});
        return found == states.end() ? std::nullopt : std::optional(found->second);
    }
    std::optional<QUuid> selectedProject() const override { return selected; }
    SettingsStore& settings() override { return settingsStore; }
    AppActions& actions() override { return hub; }
    void pairTestAgent(const Snapshots&, const QString& value, const QUuid& project,
                       std::int64_t server, std::function<void()> done) override {
        pairings.push_back(value + QStringLiteral(" %1").arg(server));
        // A test that could not pair leaves an unpaired link behind.
        links[{project, server}] = runLink(false);
        QTimer::singleShot(0, [done] { done(); });
    }
    // Counts the request and brings no snapshot, so a wait for one runs out as it does with an
    // agent that doesn't answer.
    void refreshNow() override { ++refreshes; }
    // The list of removals keeps repeats, so removing a link twice would show. The link itself
    // goes too, which lets a test compare the links before and after a run.
    void removeAgent(const QUuid& project, std::int64_t server) override {
        removed.push_back(server);
        links.erase({project, server});
    }
    void setAppearance(Appearance value) override {
        appearance = value;
        steps.append(value == Appearance::dark ? QStringLiteral("appearance dark")
                                               : QStringLiteral("appearance light"));
    }
    // Notes the readout in force when the picture is taken. This proves that the setting was
    // switched before the capture and not after it.
    QImage trayPicture() const override {
        steps.append(QStringLiteral("tray ") +
                     QString::fromLatin1(rawValue(settingsStore.value().readout).data()));
        QImage image(20, 10, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        return image;
    }
    QColor trayBackground() const override { return Qt::white; }
    void showPanel() override { steps.append(QStringLiteral("show")); }
    void closePanel() override { steps.append(QStringLiteral("close")); }
    QWidget* panelContent() const override {
        // The agent page sets a link up for a server without one, as the application's does.
        if (agentPagePrepares && hub.route()) {
            if (const auto* agent = std::get_if<PanelRoute::Agent>(&hub.route()->route)) {
                // try_emplace leaves an existing link alone, so a user's link is not replaced, and
                // the dark round finds the link that the light round made.
                links.try_emplace({agent->project, agent->server}, runLink(false));
            }
        }
        // Route and list style are read at the moment of capture; "-" means that no route was set.
        // The ending " compact" is what tells the alternate list from the normal one.
        steps.append(QStringLiteral("panel ") +
                     (hub.route() ? runRouteText(*hub.route()) : QStringLiteral("-")) +
                     (settingsStore.value().compactList ? QStringLiteral(" compact") : QString()));
        return &panel;
    }
    // Repeats the route in its text, so each line of frames.txt shows which page was open when it
    // was written. It adds no step, as the picture has noted one already.
    QString panelFrames() const override {
        return QStringLiteral("panel (0.0, 0.0, 390.0, 300.0) ") +
               (hub.route() ? runRouteText(*hub.route()) : QStringLiteral("-"));
    }
    void showSettings() override {}
    QWidget* settingsWindow() const override {
        const auto& page = settingsStore.requestedPage();
        // The page is noted by its index in the variant of pages when the window is captured,
        // while showSettings() notes nothing. One step therefore stands for one picture.
        steps.append(QStringLiteral("settings ") +
                     (page ? QString::number(page->page.index()) : QStringLiteral("-")));
        return &settingsView;
    }
    // Keeps the code and lets the test go on; its arrival is the sign the tests wait for that a
    // run has ended.
    void quit(int code) override { quitCode = code; }

    // Has to stay above settingsStore, which is built from it. The tests hold on to it to count
    // how often the settings were written.
    std::shared_ptr<MemoryDefaults> defaults = std::make_shared<MemoryDefaults>();
    SettingsStore settingsStore{defaults};
    AppActions hub;
    std::vector<SnapshotServer> serverList;
    mutable std::map<std::pair<QUuid, std::int64_t>, AgentLink> links;
    // Off unless a test wants it, so that the other tests see no links but those they made or the
    // pairing test left.
    bool agentPagePrepares = false;
    std::map<std::pair<QUuid, std::int64_t>, AgentState> states;
    std::optional<QUuid> selected;
    // The figure is there at the first check unless a test says otherwise, so most runs don't
    // spend their checks on waiting.
    std::optional<int> costAfterChecks = 1;
    mutable int costChecks = 0;
    int refreshes = 0;
    QStringList pairings;
    std::vector<std::int64_t> removed;
    Appearance appearance = Appearance::light;
    // Mutable because the run takes its pictures through const methods, and the order of those
    // calls is what the tests compare.
    mutable QStringList steps;
    mutable QWidget panel;
    mutable QWidget settingsView;
    std::optional<int> quitCode;
};

class SnapshotRunTest : public ::testing::Test {
protected:
    /// Runs to the end with waits of a millisecond.
    void run(std::optional<QString> agentTest = std::nullopt) {
        // The number of checks keeps its default, which one of the tests below expects to be 60.
        // With a millisecond between them, even a wait that runs out is short.
        SnapshotRun::Timings timings;
        timings.check = std::chrono::milliseconds(1);
        timings.readout = std::chrono::milliseconds(1);
        timings.page = std::chrono::milliseconds(1);
        // The run works through the event loop after start() returns, so this local object has to
        // live until quit() has been called; the wait below sees to that.
        SnapshotRun run(host, Snapshots(dir.filePath(QStringLiteral("shots"))), agentTest, timings);
        run.start();
        ASSERT_TRUE(spinUntil([this] { return host.quitCode.has_value(); }));
        EXPECT_EQ(*host.quitCode, 0);
    }
    QStringList files() const {
        return QDir(dir.filePath(QStringLiteral("shots"))).entryList(QDir::Files, QDir::Name);
    }
    QByteArray frames() const {
        QFile file(dir.filePath(QStringLiteral("shots/frames.txt")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir dir;
    FakeSnapshotHost host;
};

TEST_F(SnapshotRunTest, CapturesReadoutsAndEveryPageInLightThenDarkAndRestoresTheSettings) {
    // Server 1 has the paired link and becomes the target. Server 2 was created later, 300 against
    // 100, so it is the one shown over seven days.
    host.serverList = {runServer(runProject, 1, 100), runServer(runProject, 2, 300)};
    host.links[{runProject, 1}] = runLink(true);
    // The container without a port comes first on purpose: "web" has to be chosen for its port and
    // not for its place.
    host.states[{runProject, 1}] =
        runState(std::vector{runContainer("cron", std::nullopt), runContainer("web", 80)});
    host.selected = runProject;
    AppSettings saved = host.settingsStore.value();
    // Neither value is one the run could leave behind by chance: it shows the readouts cpu, cost
    // and alerts, and the compact list as the alternate. A setting not restored would show in the
    // checks at the end.
    saved.readout = MenuBarReadout::none;
    saved.compactList = false;
    host.settingsStore.setValue(saved);
    // Counted after the write that setValue() itself may cause, so any further one comes from the
    // run.
    const int writes = host.defaults->writes["settings"];

    run();

    // The readouts in order, each on the tray; then per appearance the alternate list (compact,
    // the opposite of the saved style), the pages, and the settings pages.
    QStringList expected = {QStringLiteral("tray cpu"), QStringLiteral("tray cost"),
                            QStringLiteral("tray alerts"), QStringLiteral("show")};
    // Each round has 19 steps: the appearance, 12 pictures of the panel, its closing, 4 settings
    // pages and the panel shown again. The panel is closed before the settings window is captured,
    // and it opens again after the dark round too.
    for (const char* appearance : {"light", "dark"}) {
        expected += {QStringLiteral("appearance ") + QLatin1String(appearance),
                     QStringLiteral("panel servers compact"),
                     QStringLiteral("panel servers"),
                     QStringLiteral("panel costs"),
                     QStringLiteral("panel add"),
                     QStringLiteral("panel server 1 0"),
                     QStringLiteral("panel agent 1"),
                     QStringLiteral("panel tab 1 2"),
                     QStringLiteral("panel tab 1 1"),
                     QStringLiteral("panel container 1 web"),
                     QStringLiteral("panel servers"),
                     QStringLiteral("panel server 2 3"),
                     QStringLiteral("panel servers"),
                     QStringLiteral("close"),
                     QStringLiteral("settings 0"),
                     QStringLiteral("settings 1"),
                     QStringLiteral("settings 2"),
                     QStringLiteral("settings 3"),
                     QStringLiteral("show")};
    }
    EXPECT_EQ(host.steps, expected);

    const QStringList pages = {QStringLiteral("servers"),       QStringLiteral("costs"),
                               QStringLiteral("onboarding"),    QStringLiteral("server"),
                               QStringLiteral("agent"),         QStringLiteral("server-details"),
                               QStringLiteral("server-docker"), QStringLiteral("container"),
                               QStringLiteral("back"),          QStringLiteral("newest-7d"),
                               QStringLiteral("back2")};
    QStringList lines;
    for (const char* appearance : {"light", "dark"}) {
        for (const QString& page : pages) {
            // The position in `pages` picks the route from pageList(), so names and routes have to
            // stand in the same order there. "back" and "back2" need different names for this
            // lookup, and for their files. The list of steps above pins the routes themselves.
            lines.append(page + QLatin1Char('-') + QLatin1String(appearance) +
                         QStringLiteral(": panel (0.0, 0.0, 390.0, 300.0) ") +
                         runRouteText(snapshotchoices::pageList(host.serverList.front(),
                                                                host.states[{runProject, 1}],
                                                                host.serverList)
                                          .at(static_cast<std::size_t>(pages.indexOf(page)))
                                          .route));
        }
    }
    EXPECT_EQ(frames(), lines.join(QLatin1Char('\n')).toUtf8());
    // Three readouts, then for each appearance the alternate list, 11 pages and 4 settings pages,
    // and frames.txt: 3 + 2 * 16 + 1 = 36.
    EXPECT_EQ(files().size(), 3 + 2 * (1 + 11 + 4) + 1);
    EXPECT_TRUE(files().contains(QStringLiteral("panel-servers-alternate-dark.png")));
    EXPECT_TRUE(files().contains(QStringLiteral("settings-project-light.png")));

    // The user's settings read as before and were never written meanwhile.
    EXPECT_EQ(host.settingsStore.value().readout, MenuBarReadout::none);
    EXPECT_FALSE(host.settingsStore.value().compactList);
    // The values shown for the pictures lie in an overlay above the stored settings. An overlay
    // left behind would go on hiding the user's own choice, although nothing was written.
    EXPECT_EQ(host.settingsStore.overlay(), SettingsOverlay{});
    EXPECT_EQ(host.defaults->writes["settings"], writes);
    // The appearance is not put back: it stays at the one captured last.
    EXPECT_EQ(host.appearance, Appearance::dark);
    EXPECT_TRUE(host.pairings.isEmpty());
    EXPECT_TRUE(host.removed.empty());
}

TEST_F(SnapshotRunTest, WithoutDataEachWaitRunsOutAndOnlyTheListPagesAreTaken) {
    // No figure ever arrives, and the host has no server and no selected project either, so this
    // is the run with the least to show.
    host.costAfterChecks.reset();
    run();
    // The wait gives up after its full number of checks, and the run still goes on to take
    // pictures and quits with 0.
    EXPECT_EQ(host.costChecks, 60);
    const QList<QByteArray> lines = frames().split('\n');
    // Three list pages in two appearances: entries 0 to 2 are light, 3 to 5 dark. Pages for a
    // target or for the newest server would add to the six.
    ASSERT_EQ(lines.size(), 6);
    EXPECT_TRUE(lines[0].startsWith("servers-light: "));
    EXPECT_TRUE(lines[3].startsWith("servers-dark: "));
    EXPECT_TRUE(lines[5].startsWith("onboarding-dark: "));
    EXPECT_FALSE(files().contains(QStringLiteral("settings-project-light.png")));
    EXPECT_TRUE(files().contains(QStringLiteral("settings-about-dark.png")));
}

TEST_F(SnapshotRunTest, TheCostWaitEndsAtTheFirstFigureAndAMissingSnapshotAsksForAPoll) {
    // The checks answer no, no, yes, so the wait has to stop at 3 and not go on to its limit of
    // 60.
    host.costAfterChecks = 3;
    host.serverList = {runServer(runProject, 1)};
    host.links[{runProject, 1}] = runLink(true);
    run();
    EXPECT_EQ(host.costChecks, 3);
    // One request for the whole wait, however many checks follow it; asking again at each check
    // would count up here.
    EXPECT_EQ(host.refreshes, 1);
    // The snapshot never came: the target's Docker pages are left out.
    EXPECT_FALSE(frames().contains("server-docker"));
    // The details page needs a target but no snapshot, so it is taken even though the Docker pages
    // are not.
    EXPECT_TRUE(frames().contains("server-details-dark"));
}

TEST_F(SnapshotRunTest, ThePairingTestTakesTheFirstServerWithoutALinkAndItsLinkGoesAtTheEnd) {
    // Server 1 has a link, so 7 is the first one free. Server 8 is free as well and shows that the
    // test stops at the first.
    host.serverList = {runServer(runProject, 1), runServer(runOther, 7), runServer(runOther, 8)};
    host.links[{runProject, 1}] = runLink(true);
    // With a paired link and a snapshot, server 1 would be the target of an ordinary run. Here the
    // server of the pairing test has to come before it.
    host.states[{runProject, 1}] = runState(std::nullopt);
    run(QStringLiteral("10.0.0.5:9000"));
    EXPECT_EQ(host.pairings, QStringList{QStringLiteral("10.0.0.5:9000 7")});
    // It is the target although pairing failed, and its link is removed before quitting.
    EXPECT_EQ(host.steps.filter(QStringLiteral("panel agent 7")).size(), 2);
    EXPECT_TRUE(host.steps.filter(QStringLiteral("panel agent 1")).isEmpty());
    // Server 7 alone is removed, and once. The link of server 1 was there before the run, so it
    // must not be in this list.
    EXPECT_EQ(host.removed, std::vector<std::int64_t>{7});
    EXPECT_FALSE(host.agentLink(runOther, 7));
    EXPECT_TRUE(host.agentLink(runProject, 1));
}

TEST_F(SnapshotRunTest, EveryLinkMadeDuringTheRunGoesAtTheEndAndTheUsersLinksStay) {
    struct Case {
        const char* name;
        std::optional<QString> agentTest;
        std::vector<std::int64_t> removed;
    };
    // Server 1 is paired and 2 has an unpaired link of the user's; 3 and 4 have none. Without a
    // paired agent among them the target is the first server: its agent page sets a link up.
    const Case cases[] = {
        {"the agent page's link", std::nullopt, {3}},
        {"the pairing test's link and the agent page's", QStringLiteral("10.0.0.5"), {3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Steps, removals and links pile up in a host, so each case gets a fresh one. The case's
        // name also gives it a picture folder of its own.
        FakeSnapshotHost fake;
        fake.agentPagePrepares = true;
        fake.serverList = {runServer(runOther, 3), runServer(runOther, 4), runServer(runProject, 1),
                           runServer(runProject, 2)};
        // Neither link has a fingerprint, so no paired agent decides the target and it falls to
        // the first in the list, server 3.
        fake.links[{runProject, 1}] = runLink(false);
        fake.links[{runProject, 2}] = runLink(false);
        // A copy, because the run changes the map. The comparison at the end covers the links'
        // contents as well as their servers.
        const auto before = fake.links;
        // Given in the order of the members: the pause between checks, the number of checks, then
        // the waits for a readout and for a page.
        SnapshotRun::Timings timings{std::chrono::milliseconds(1), 60, std::chrono::milliseconds(1),
                                     std::chrono::milliseconds(1)};
        SnapshotRun run(fake, Snapshots(dir.filePath(QString::fromLatin1(c.name))), c.agentTest,
                        timings);
        run.start();
        ASSERT_TRUE(spinUntil([&] { return fake.quitCode.has_value(); }));
        EXPECT_EQ(fake.links, before);
        // The agent page was shown for the target, so it did set its link up meanwhile.
        EXPECT_EQ(fake.steps.filter(QStringLiteral("panel agent 3")).size(), 2);
        // Both cases expect a single removal. In the second one the pairing test takes server 3,
        // the first without a link, and the agent page then finds that link in place, so there are
        // not two to remove.
        EXPECT_EQ(fake.removed, c.removed);
    }
}

TEST_F(SnapshotRunTest, AnEmptyAgentTestValueStillTestsButNotWhenEveryServerHasALink) {
    host.serverList = {runServer(runProject, 1), runServer(runProject, 2)};
    host.links[{runProject, 1}] = runLink(false);
    // QString() fills the optional with an empty text, which is not the same as no value: the
    // pairing test is on. The noted pairing is the empty value followed by " 2".
    run(QString());
    EXPECT_EQ(host.pairings, QStringList{QStringLiteral(" 2")});
    EXPECT_EQ(host.removed, std::vector<std::int64_t>{2});

    FakeSnapshotHost linked;
    linked.serverList = host.serverList;
    // The unpaired link comes first and the paired one second, so the choice of target has to look
    // at the fingerprint and not at the order.
    linked.links[{runProject, 1}] = runLink(false);
    linked.links[{runProject, 2}] = runLink(true);
    SnapshotRun::Timings timings{std::chrono::milliseconds(1), 60, std::chrono::milliseconds(1),
                                 std::chrono::milliseconds(1)};
    SnapshotRun again(linked, Snapshots(dir.filePath(QStringLiteral("again"))), QString(), timings);
    again.start();
    ASSERT_TRUE(spinUntil([&] { return linked.quitCode.has_value(); }));
    EXPECT_TRUE(linked.pairings.isEmpty());
    EXPECT_TRUE(linked.removed.empty());
    // The first paired server is the target.
    EXPECT_EQ(linked.steps.filter(QStringLiteral("panel agent 2")).size(), 2);
}

TEST(SnapshotPageListTest, ChoosesPagesByTargetSnapshotDockerAndContainers) {
    const SnapshotServer target = runServer(runProject, 5);
    using Containers = std::vector<fernhold::Docker::Container>;
    // `state` has three levels: no state at all, a state without a snapshot, and a snapshot with
    // or without Docker. The cases go through them one after the other.
    struct Case {
        const char* name;
        bool target;
        std::optional<AgentState> state;
        std::vector<SnapshotServer> servers;
        QStringList pages;
    };
    // The expected pages are put together from blocks, in the order in which they are shown. These
    // three need neither a target nor a server.
    const QStringList listPages = {QStringLiteral("servers"), QStringLiteral("costs"),
                                   QStringLiteral("onboarding")};
    const QStringList targetPages = {QStringLiteral("server"), QStringLiteral("agent"),
                                     QStringLiteral("server-details")};
    // Shown as soon as there is any server, even with no target, as the second case has it. "back"
    // on the other hand belongs to the target's pages.
    const QStringList newest = {QStringLiteral("newest-7d"), QStringLiteral("back2")};
    const Case cases[] = {
        {"no target, no servers", false, std::nullopt, {}, listPages},
        {"no target, servers", false, std::nullopt, {target}, listPages + newest},
        {"a target without a snapshot",
         true,
         AgentState{},
         {target},
         listPages + targetPages + QStringList{QStringLiteral("back")} + newest},
        {"a snapshot without Docker",
         true,
         runState(std::nullopt),
         {target},
         listPages + targetPages + QStringList{QStringLiteral("back")} + newest},
        {"Docker without containers",
         true,
         runState(Containers{}),
         {target},
         listPages + targetPages +
             QStringList{QStringLiteral("server-docker"), QStringLiteral("back")} + newest},
        {"containers",
         true,
         runState(Containers{runContainer("a", std::nullopt)}),
         {target},
         listPages + targetPages +
             QStringList{QStringLiteral("server-docker"), QStringLiteral("container"),
                         QStringLiteral("back")} +
             newest},
    };
    // Each case adds one condition to the one before, so the first that fails points at the
    // condition that went wrong. Names are compared in order, not as a set.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList names;
        for (const SnapshotPage& page : snapshotchoices::pageList(
                 c.target ? std::optional(target) : std::nullopt, c.state, c.servers)) {
            names.append(page.name);
        }
        EXPECT_EQ(names, c.pages);
    }
}

TEST(SnapshotPageListTest, ChoosesTheContainerWithPortsAndTheEarliestOfTheNewestServers) {
    struct ContainerCase {
        const char* name;
        std::vector<fernhold::Docker::Container> containers;
        std::optional<QString> chosen;
    };
    // A list of ports that is there but empty has to count like none at all, or this container
    // would be chosen before "b".
    fernhold::Docker::Container emptyPorts = runContainer("empty", std::nullopt);
    emptyPorts.ports = std::vector<fernhold::Docker::Container::Port>{};
    // With several containers that have ports, the first wins: "b" with 80 before "c" with 443. If
    // none has any, the first of all is taken, here "empty", so a page can still be shown.
    const ContainerCase containerCases[] = {
        {"none", {}, std::nullopt},
        {"the first with ports",
         {runContainer("a", std::nullopt), emptyPorts, runContainer("b", 80),
          runContainer("c", 443)},
         QStringLiteral("b")},
        {"none with ports: the first",
         {emptyPorts, runContainer("a", std::nullopt)},
         QStringLiteral("empty")},
    };
    for (const ContainerCase& c : containerCases) {
        SCOPED_TRACE(c.name);
        fernhold::Docker docker;
        docker.containers = c.containers;
        EXPECT_EQ(snapshotchoices::chosenContainer(docker), c.chosen);
    }

    // Servers 2 and 3 share the latest time, 500, and the one that comes earlier in the list wins.
    // Server 4 stands last with 200, so taking the last entry would not pass, and neither would
    // taking the highest id.
    const std::vector<SnapshotServer> servers = {
        runServer(runProject, 1, 100), runServer(runOther, 2, 500), runServer(runProject, 3, 500),
        runServer(runProject, 4, 200)};
    const auto newest = snapshotchoices::newestServer(servers);
    ASSERT_TRUE(newest);
    EXPECT_EQ(newest->server.id, 2);
    // The project is checked along with the id, since the route below needs both to name the
    // server.
    EXPECT_EQ(newest->project, runOther);
    EXPECT_FALSE(snapshotchoices::newestServer({}));
    const auto pages = snapshotchoices::pageList(std::nullopt, std::nullopt, servers);
    // Without a target the three list pages fill places 0 to 2, so the newest server's page is at
    // 3. Its route carries the week, matching the "7d" in the page's name.
    EXPECT_EQ(pages.at(3).route, (PanelRoute{PanelRoute::Server{runOther, 2, MetricRange::week}}));
}

}  // namespace
}  // namespace corvane
