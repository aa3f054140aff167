/*
 * Checks a list of servers grouped by project, from the sort order up to the widgets on screen.
 * Data takes one path: a State goes through ServerList::plan, which gives plain SectionPlan
 * values, and apply turns these into section and row widgets and returns counts of what it
 * changed. The plan tests read those values without a widget, the widget tests apply them by hand,
 * and the bound tests let a fake model drive the list. States and plans point into the ProjectData
 * they were made from, so that data has to outlive them. The last test puts the list in a scroll
 * area and checks which rows are shown there.
 */
#include "corvane/shell/servers/ServerList.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

#include <gtest/gtest.h>

#include "corvane/kit/ListPlaceholders.h"
#include "corvane/kit/RollingLabel.h"
#include "corvane/shell/servers/CompactServerRow.h"
#include "corvane/shell/servers/ServerOrder.h"
#include "corvane/shell/servers/ServerRowNames.h"
#include "support/core/Fakes.h"
#include "support/ui/FakeServerListModel.h"
#include "support/ui/Parts.h"
#include "support/ui/ServerFixtures.h"
#include "support/ui/Settle.h"

namespace corvane {
namespace {

using fernhold::ServerStatus;
using fernhold::Severity;
using testing::cpuMetrics;
using testing::firing;
using testing::loadedData;
using testing::makeProject;
using testing::makeServer;
using Body = SectionPlan::Body;
using testing::shownNamed;

/// The list's sections top to bottom; a section the list dropped is hidden and left out.
std::vector<ProjectSection*> listSections(const ServerList& list) {
    std::vector<ProjectSection*> shown;
    for (ProjectSection* section : list.findChildren<ProjectSection*>(
             QStringLiteral("projectSection"), Qt::FindDirectChildrenOnly)) {
        // isHidden() rather than isVisible(): several tests never show the list, and no child of
        // an unshown widget counts as visible.
        if (!section->isHidden()) {
            shown.push_back(section);
        }
    }
    // findChildren returns children in the order the parent holds them, which need not be the
    // order on screen, so their position decides. Sections at the same y keep the order they were
    // found in.
    std::stable_sort(
        shown.begin(), shown.end(),
        [](const ProjectSection* a, const ProjectSection* b) { return a->y() < b->y(); });
    return shown;
}

ProjectSection* listSection(const ServerList& list, const QUuid& project) {
    for (ProjectSection* section : listSections(list)) {
        if (section->project() == project) {
            return section;
        }
    }
    // ADD_FAILURE records the failure and goes on. The fatal ASSERT and FAIL macros return without
    // a value, so they do not compile in a function that returns a pointer. Ask only for a project
    // whose section is shown.
    ADD_FAILURE() << "no section of " << project.toString().toStdString();
    return nullptr;
}

RowButton* sectionRow(const ProjectSection& section, std::int64_t server) {
    // Both row forms are RowButtons and are found by the same name, so this lookup works before
    // and after the list switches form. A test that needs to know the form casts the result.
    return shownNamed<RowButton>(section, serverrownames::rowName(server));
}

std::vector<std::int64_t> ids(const SectionPlan& section) {
    std::vector<std::int64_t> out;
    for (const auto& row : section.rows) {
        out.push_back(row.input.server->id);
    }
    return out;
}

// ---- Order ----

TEST(ServerList, SortsByAlertThenStateThenName) {
    // The names are chosen to tell the rules apart. "Beta" sorts between "alpha" and "gamma" only
    // when case is ignored; by character code it would come first. "starting" goes before
    // "stopped" by name, as both belong to the group that is not running.
    const std::vector<fernhold::Server> servers = {
        makeServer(1, "gamma"),
        makeServer(2, "Beta"),
        makeServer(3, "alpha"),
        makeServer(4, "stopped", ServerStatus::off),
        makeServer(5, "zulu-critical"),
        makeServer(6, "warned"),
        makeServer(7, "starting", ServerStatus::starting),
        makeServer(8, "noisy"),
    };
    // Server 5 has its warning listed before its critical alert. If only the first alert counted,
    // it would tie with server 6 and fall behind it, since "warned" sorts before "zulu-critical".
    // Its first place shows that the worst alert decides.
    const std::vector<fernhold::FiringAlert> alerts = {
        firing("sustainedCPU:5", Severity::warning), firing("serverDown:5", Severity::critical),
        firing("memory:6", Severity::warning),       firing("rebootRequired:4", Severity::info),
        firing("rebootRequired:8", Severity::info),
    };
    std::vector<std::int64_t> order;
    for (const auto* server : serverorder::sorted(servers, alerts)) {
        order.push_back(server->id);
    }
    // Critical, warning, not running by name, running by name; info never lifts a server.
    EXPECT_EQ(order, (std::vector<std::int64_t>{5, 6, 7, 4, 3, 2, 1, 8}));
    // The index is one less than the id: servers[7] is server 8, running with an info alert, and
    // ranks 3 as if it had none. servers[3] is server 4, which is off and keeps rank 2 despite its
    // info alert.
    EXPECT_EQ(serverorder::rank(servers[7], alerts), 3);
    EXPECT_EQ(serverorder::rank(servers[3], alerts), 2);
}

TEST(ServerList, NamesEqualButForCaseKeepThePollersOrder) {
    // A comparison by character code would give 3, 1, 2 here, as capitals come before small
    // letters. The expected 1, 2, 3 needs both a comparison that ignores case and a sort that
    // leaves equal names where they were.
    const std::vector<fernhold::Server> servers = {makeServer(1, "Web"), makeServer(2, "web"),
                                                   makeServer(3, "WEB")};
    std::vector<std::int64_t> order;
    for (const auto* server : serverorder::sorted(servers, {})) {
        order.push_back(server->id);
    }
    EXPECT_EQ(order, (std::vector<std::int64_t>{1, 2, 3}));
}

TEST(ServerList, AnAlertBelongsToTheServerItsIdEndsWith) {
    // "cpu:112" also ends in the characters 12, and "cpu:2" in the last digit of 12. Neither may
    // be taken for server 12, so the whole number after the colon has to match.
    const std::vector<fernhold::FiringAlert> alerts = {
        firing("cpu:112", Severity::critical),
        firing("cpu:2", Severity::critical),
        firing("disk:12", Severity::warning),
        firing("memory:12", Severity::critical),
    };
    const auto* alert = serverorder::alertFor(12, alerts);
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->id, "disk:12");  // the first one, in the poller's order
    EXPECT_EQ(serverorder::alertFor(1, alerts), nullptr);
    // The rank is 0 because of "memory:12", although alertFor returned the warning "disk:12".
    // alertFor takes the first alert of the server, while rank weighs all of them, so the two can
    // disagree on severity.
    EXPECT_EQ(serverorder::rank(makeServer(12, "a"), alerts), 0);
}

// ---- Plans ----

class ServerListPlan : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so a test may change these members freely
    // without affecting the next one.
    Project web = makeProject("Web shop");
    Project data = makeProject("Data");
    ProjectData webData = loadedData(
        {makeServer(1, "web-1"), makeServer(2, "web-2", ServerStatus::off), makeServer(3, "db-1")});
    ProjectData dataData = loadedData({makeServer(10, "etl"), makeServer(11, "warehouse")});

    // The sections hold the addresses of webData and dataData. A test can therefore change those
    // members after this call, and the next plan of the same state sees the change.
    ServerList::State both() {
        ServerList::State state;
        state.sections = {ServerList::Section{web, &webData, false, {}},
                          ServerList::Section{data, &dataData, false, {}}};
        return state;
    }
};

TEST_F(ServerListPlan, OneProjectHasNoHeaderAndIgnoresItsCollapsedMark) {
    ServerList::State state;
    state.sections = {ServerList::Section{web, &webData, false, {}}};
    // The mark has no effect on a lone section. Without a header there would be nothing to click
    // to open it again.
    state.collapsed = {web.id};
    const auto plan = ServerList::plan(state);
    ASSERT_EQ(plan.size(), 1u);
    EXPECT_FALSE(plan[0].header);
    EXPECT_EQ(plan[0].body, Body::rows);
    // The stopped server first, then the running ones by name.
    EXPECT_EQ(ids(plan[0]), (std::vector<std::int64_t>{2, 3, 1}));
}

TEST_F(ServerListPlan, CollapsedSectionsOpenWhileSearching) {
    // The collapsed set stays {data.id} through the whole test and only the query changes.
    // Searching overrides the mark without erasing it, which is why the section is collapsed again
    // at the end.
    auto state = both();
    state.collapsed = {data.id};
    auto plan = ServerList::plan(state);
    ASSERT_EQ(plan.size(), 2u);
    ASSERT_TRUE(plan[1].header);
    EXPECT_TRUE(plan[1].header->collapsed);
    EXPECT_EQ(plan[1].body, Body::collapsed);
    EXPECT_TRUE(plan[1].rows.empty());
    EXPECT_FALSE(plan[0].header->collapsed);
    EXPECT_EQ(plan[0].header->summary, "3 servers · 1 not running");

    // A query that matches one server of the collapsed project shows it open; the other
    // project has no match and is left out whole.
    state.query = "WARE";
    // "WARE" finds "warehouse", so the search ignores case. "etl" does not match and is left out
    // of the open section.
    plan = ServerList::plan(state);
    ASSERT_EQ(plan.size(), 1u);
    EXPECT_EQ(plan[0].project, data.id);
    EXPECT_FALSE(plan[0].header->collapsed);
    EXPECT_EQ(ids(plan[0]), (std::vector<std::int64_t>{11}));

    // Blanks only: every server matches, but it is still a search.
    state.query = "  ";
    plan = ServerList::plan(state);
    ASSERT_EQ(plan.size(), 2u);
    EXPECT_FALSE(plan[1].header->collapsed);
    EXPECT_EQ(ids(plan[1]), (std::vector<std::int64_t>{10, 11}));

    // Clearing the query collapses it again.
    state.query.clear();
    EXPECT_EQ(ServerList::plan(state)[1].body, Body::collapsed);
}

TEST_F(ServerListPlan, SearchMatchesProjectNamesAndEveryWord) {
    auto state = both();
    // Each word may match in a different place: "shop" occurs only in the project's name and
    // "web-2" only in one server's name. Server 2 is the one for which both words are found.
    state.query = "shop web-2";
    auto plan = ServerList::plan(state);
    ASSERT_EQ(plan.size(), 1u);
    EXPECT_EQ(ids(plan[0]), (std::vector<std::int64_t>{2}));
    // "data" is in the project's name and in neither of its servers' names, so a match on the
    // project alone brings in all its servers.
    state.query = "data";
    plan = ServerList::plan(state);
    ASSERT_EQ(plan.size(), 1u);
    EXPECT_EQ(ids(plan[0]), (std::vector<std::int64_t>{10, 11}));
}

TEST_F(ServerListPlan, SectionsWithoutRowsTable) {
    Project none = makeProject("No poller");
    ProjectData loading;  // no poll completed
    ProjectData empty = loadedData({});
    struct Case {
        const char* what;
        ServerList::Section section;
        Body body;
        // Tells whether the section survives a query that matches neither its project nor a
        // server. The two cases without ProjectData stay, as nothing is known yet that could rule
        // out a match; the cases that have data are dropped.
        bool shownUnderQuery;
    };
    const std::vector<Case> cases = {
        {"no poller", ServerList::Section{none, nullptr, false, {}}, Body::notLoaded, true},
        {"token not read yet", ServerList::Section{none, nullptr, false, {}, true},
         Body::placeholder, true},
        {"first poll running", ServerList::Section{none, &loading, false, {}}, Body::placeholder,
         false},
        {"first poll failed", ServerList::Section{none, &loading, true, {}}, Body::notLoaded,
         false},
        {"no servers", ServerList::Section{none, &empty, false, {}}, Body::noServers, false},
        {"no servers after a later failure", ServerList::Section{none, &empty, true, {}},
         Body::noServers, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ServerList::State state;
        // The web project goes first so that the list has two sections and the one under test gets
        // a header. It also matches the later query "web", so the plan keeps at least one section.
        state.sections = {ServerList::Section{web, &webData, false, {}}, c.section};
        auto plan = ServerList::plan(state);
        ASSERT_EQ(plan.size(), 2u);
        EXPECT_EQ(plan[1].body, c.body);
        EXPECT_TRUE(plan[1].rows.empty());
        ASSERT_TRUE(plan[1].header);

        state.query = "web";
        plan = ServerList::plan(state);
        EXPECT_EQ(plan.size(), c.shownUnderQuery ? 2u : 1u);
    }
}

TEST_F(ServerListPlan, RowInputs) {
    webData.metrics[1] = cpuMetrics({30});
    fernhold::AgentSnapshot snapshot;
    auto state = both();
    // The warning lifts server 1 above server 2, which is off. The rows therefore come as 1, 2, 3
    // rather than the 2, 3, 1 they have without an alert.
    state.sections[0].visibleAlerts = {firing("sustainedCPU:1", Severity::warning)};
    state.highlighted = DetailTarget::plain(web.id, 3);
    // Index 1 is server 2 and index 2 is server 3. Both carry the same label, but server 3 also
    // gets an environment in the settings, and that one wins: staging rather than production.
    webData.servers[1].labels = {{"env", "prod"}};
    webData.servers[2].labels = {{"env", "prod"}};
    state.settings.serverEnvironments[serverKey(web.id, 3)] = ServerEnvironment::staging;
    fernhold::ServerAlertOverride off;
    off.mode = fernhold::ServerAlertOverride::Mode::off;
    state.settings.serverAlerts[serverKey(web.id, 1)] = off;
    state.agent = [&](const QUuid& project, std::int64_t server) {
        return project == web.id && server == 3 ? &snapshot : nullptr;
    };

    auto plan = ServerList::plan(state);
    // This refers into plan. Once plan is assigned anew below, the checks go through plan[0].rows
    // again instead of using this reference.
    const auto& rows = plan[0].rows;
    ASSERT_EQ(ids(plan[0]), (std::vector<std::int64_t>{1, 2, 3}));
    // Alert, metrics, environment and highlight per row.
    ASSERT_NE(rows[0].input.alert, nullptr);
    EXPECT_EQ(rows[0].input.alert->id, "sustainedCPU:1");
    // Compares addresses, not values: the row input points at the entry in webData.metrics. Server
    // 2 has no entry, so its pointer is null.
    EXPECT_EQ(rows[0].input.metrics, &webData.metrics.at(1));
    EXPECT_EQ(rows[1].input.metrics, nullptr);
    EXPECT_EQ(rows[0].input.environment, ServerEnvironment::none);
    EXPECT_EQ(rows[1].input.environment, ServerEnvironment::production);
    EXPECT_EQ(rows[2].input.environment, ServerEnvironment::staging);
    EXPECT_FALSE(rows[0].highlighted);
    EXPECT_TRUE(rows[2].highlighted);
    // Dividers under all rows but the last.
    EXPECT_TRUE(rows[0].input.showsDivider);
    EXPECT_TRUE(rows[1].input.showsDivider);
    EXPECT_FALSE(rows[2].input.showsDivider);
    // Compact rows carry the threshold in force; the override turns it off for server 1.
    EXPECT_EQ(rows[0].input.threshold, std::nullopt);
    EXPECT_EQ(rows[1].input.threshold, 85.0);
    // The state does offer a snapshot for server 3, but a compact row does not take it.
    EXPECT_EQ(rows[2].input.agent, nullptr);
    // The header sums up the alerts in their colour.
    EXPECT_EQ(plan[0].header->summary, "1 alert");
    EXPECT_EQ(plan[0].header->summaryColor, ThemeColor::orange);

    // Detailed rows carry the agent snapshot instead.
    state.settings.compactList = false;
    plan = ServerList::plan(state);
    EXPECT_EQ(plan[0].rows[2].input.agent, &snapshot);
    EXPECT_EQ(plan[0].rows[2].input.threshold, std::nullopt);

    // A highlight that asks for more than the plain page highlights nothing.
    auto target = DetailTarget::plain(web.id, 3);
    target.range = MetricRange::hour;
    state.highlighted = target;
    plan = ServerList::plan(state);
    EXPECT_FALSE(plan[0].rows[2].highlighted);
}

// ---- The widget ----

TEST_F(ServerListPlan, UpdatesOnlyTheRowsThatChanged) {
    ServerList list;
    list.resize(360, 10);
    auto state = both();
    auto changes = list.apply(ServerList::plan(state), true);
    EXPECT_EQ(changes.created, 5);
    ASSERT_EQ(listSections(list).size(), 2u);
    // Kept to compare addresses after the next apply. The same pointer then proves that the row
    // was updated and not replaced by a new one with the same content.
    RowButton* etl = sectionRow(*listSection(list, data.id), 10);
    ASSERT_NE(etl, nullptr);
    EXPECT_EQ(list.sizeHint().height(), 4 + listSections(list)[0]->sizeHint().height() +
                                            listSections(list)[1]->sizeHint().height());

    // The same poll again changes nothing.
    changes = list.apply(ServerList::plan(state), true);
    EXPECT_EQ(changes.created + changes.updated + changes.removed, 0);

    // One server's CPU changes: one row is updated, in place.
    dataData.metrics[10] = cpuMetrics({42});
    changes = list.apply(ServerList::plan(state), true);
    EXPECT_EQ(changes.updated, 1);
    EXPECT_EQ(changes.created, 0);
    EXPECT_EQ(sectionRow(*listSection(list, data.id), 10), etl);
    EXPECT_EQ(testing::part<RollingLabel>(*etl, "cpuFigure")->value(), "42%");

    // A server goes, another comes; an alert moves a server to the top.
    dataData.servers = {makeServer(11, "warehouse"), makeServer(12, "cache")};
    // Server 10 goes, 12 is new and 11 stays, hence one created and one removed. By name "cache"
    // would come before "warehouse"; the critical alert puts 11 first.
    state.sections[1].visibleAlerts = {firing("sustainedCPU:11", Severity::critical)};
    changes = list.apply(ServerList::plan(state), true);
    EXPECT_EQ(changes.created, 1);
    EXPECT_EQ(changes.removed, 1);
    const auto& rows = listSection(list, data.id)->rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], sectionRow(*listSection(list, data.id), 11));
    EXPECT_LT(rows[0]->y(), rows[1]->y());

    // Switching the row form rebuilds every row in the other form.
    changes = list.apply(ServerList::plan(state), false);
    // All three web rows and both data rows are made anew. The form follows apply's second
    // argument here, as the settings in the state have not changed.
    EXPECT_EQ(changes.created, 5);
    EXPECT_NE(qobject_cast<ServerRow*>(sectionRow(*listSection(list, data.id), 11)), nullptr);
}

TEST_F(ServerListPlan, ClicksOpenServersAndToggleSections) {
    ServerList list;
    list.resize(360, 10);
    list.apply(ServerList::plan(both()), true);
    QSignalSpy opened(&list, &ServerList::open);
    QSignalSpy toggled(&list, &ServerList::toggleRequested);
    // click() emits its signals before it returns, so the spies can be read on the next line
    // without running the event loop.
    sectionRow(*listSection(list, web.id), 2)->click();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0][0].value<QUuid>(), web.id);
    EXPECT_EQ(opened[0][1].value<std::int64_t>(), 2);
    shownNamed<ProjectHeader>(*listSection(list, data.id), "projectHeader")->click();
    ASSERT_EQ(toggled.size(), 1);
    EXPECT_EQ(toggled[0][0].value<QUuid>(), data.id);
}

TEST_F(ServerListPlan, EmptyLinesAndPlaceholder) {
    ProjectData empty = loadedData({});
    ProjectData loading;
    ServerList list;
    list.resize(360, 10);
    ServerList::State state;
    state.sections = {ServerList::Section{web, &empty, false, {}},
                      ServerList::Section{data, &loading, false, {}}};
    list.apply(ServerList::plan(state), true);
    EmptyLine* line = shownNamed<EmptyLine>(*listSection(list, web.id), "emptyLine");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text(), "No servers in this project yet.");
    ASSERT_TRUE(line->link());
    EXPECT_EQ(line->link()->first, "Open Hetzner Console");
    EXPECT_EQ(line->link()->second, consoleProjectsAddress());
    EXPECT_TRUE(consoleProjectsAddress().path().endsWith("/projects"));
    EXPECT_NE(shownNamed(*listSection(list, data.id), "rowPlaceholder"), nullptr);

    // The first poll fails: the placeholder gives way to the not-loaded line.
    state.sections[1].hasProblem = true;
    // The section still points at the same ProjectData without a completed poll. The problem flag
    // alone turns the placeholder into the line of text.
    list.apply(ServerList::plan(state), true);
    EXPECT_EQ(shownNamed(*listSection(list, data.id), "rowPlaceholder"), nullptr);
    ASSERT_NE(shownNamed<EmptyLine>(*listSection(list, data.id), "emptyLine"), nullptr);
    EXPECT_EQ(shownNamed<EmptyLine>(*listSection(list, data.id), "emptyLine")->text(),
              "Not loaded. See the message above.");
    EXPECT_FALSE(shownNamed<EmptyLine>(*listSection(list, data.id), "emptyLine")->link());
}

// ---- Bound to the core ----

TEST(BoundServerList, FollowsItsModelAndWritesTheCollapsedSet) {
    testing::FakeServerListModel model;
    const Project a = makeProject("Alpha");
    const Project b = makeProject("Beta");
    model.setScope({a, b});
    model.setData(a.id, loadedData({makeServer(1, "one"), makeServer(2, "two")}));

    ServerList list;
    list.resize(360, 10);
    list.bind(model);
    list.show();
    ASSERT_EQ(listSections(list).size(), 2u);
    EXPECT_EQ(listSection(list, a.id)->rows().size(), 2u);
    ASSERT_NE(shownNamed<EmptyLine>(*listSection(list, b.id), "emptyLine"), nullptr);

    // A poll that brings a third server shows it once the event loop turns.
    model.setData(a.id,
                  loadedData({makeServer(1, "one"), makeServer(2, "two"), makeServer(3, "three")}));
    // A change in the model reaches the list through the event loop, so the test has to wait for
    // it. The section is looked up on each turn to read its present rows.
    EXPECT_TRUE(testing::spinUntil([&] { return listSection(list, a.id)->rows().size() == 3; }));

    // The header's click writes the collapsed set and hides the rows at once.
    shownNamed<ProjectHeader>(*listSection(list, a.id), "projectHeader")->click();
    // Unlike a poll, a click takes effect before click() returns. This check and the next one
    // therefore do not wait.
    EXPECT_EQ(model.collapsed(), std::set<QUuid>{a.id});
    EXPECT_TRUE(listSection(list, a.id)->rows().empty());
    shownNamed<ProjectHeader>(*listSection(list, a.id), "projectHeader")->click();
    EXPECT_TRUE(model.collapsed().empty());
    EXPECT_EQ(listSection(list, a.id)->rows().size(), 3u);

    // The compact setting switches every row.
    AppSettings detailed = model.settings();
    detailed.compactList = false;
    model.setSettings(detailed);
    // The row is looked up by name on each turn because the switch replaces the widget; a pointer
    // taken earlier would not lead to the new row.
    EXPECT_TRUE(testing::spinUntil([&] {
        return qobject_cast<ServerRow*>(sectionRow(*listSection(list, a.id), 1)) != nullptr;
    }));

    // A query filters at once.
    list.setQuery("two");
    ASSERT_EQ(listSections(list).size(), 2u);  // the project without a poller stays
    EXPECT_EQ(listSection(list, a.id)->rows().size(), 1u);

    // Selecting one project leaves one section without a header.
    list.setQuery("");
    model.setScope({b});
    EXPECT_TRUE(testing::spinUntil([&] { return listSections(list).size() == 1; }));
    EXPECT_EQ(listSections(list)[0]->project(), b.id);
    EXPECT_EQ(shownNamed<ProjectHeader>(*listSections(list)[0], "projectHeader"), nullptr);
}

TEST(BoundServerList, AHiddenListReadsNothingUntilShownThenReadsTheLatestOnce) {
    testing::FakeServerListModel model;
    const Project a = makeProject("Alpha");
    model.setScope({a});
    model.setData(a.id, loadedData({makeServer(1, "one")}));
    ServerList list;
    list.resize(360, 10);
    list.bind(model);
    list.show();
    list.hide();

    // The count of scope reads stands for the number of times the list refreshes itself from the
    // model.
    const int before = model.scopeReads;
    model.setData(a.id, loadedData({makeServer(1, "one"), makeServer(2, "two")}));
    model.setData(a.id,
                  loadedData({makeServer(1, "one"), makeServer(2, "two"), makeServer(3, "three")}));
    // Runs whatever the two changes may have posted. Without this, the unchanged count would prove
    // only that the event loop had not turned yet.
    testing::deliverPosted();
    EXPECT_EQ(model.scopeReads, before);
    EXPECT_EQ(listSection(list, a.id)->rows().size(), 1u);

    list.show();
    EXPECT_EQ(model.scopeReads, before + 1);
    EXPECT_EQ(listSection(list, a.id)->rows().size(), 3u);
    // Showing the list has already read the latest data. Nothing left over from the two earlier
    // changes may cause a second read.
    testing::deliverPosted();
    EXPECT_EQ(model.scopeReads, before + 1);
}

TEST(BoundServerList, AHiddenListMakesTheRowsOfAFirstPollAndWaitsForTheNext) {
    testing::FakeServerListModel model;
    const Project a = makeProject("Alpha");
    model.setScope({a});
    // Data without a completed poll gives a section with no rows. That is what sets this test
    // apart from the one above, where the list already had a row when it was hidden.
    model.setData(a.id, ProjectData{});  // the first poll runs
    ServerList list;
    list.resize(360, 10);
    list.bind(model);
    ASSERT_FALSE(list.isVisible());
    ASSERT_TRUE(listSection(list, a.id)->rows().empty());

    // The first poll's rows are made while the list is hidden, once the event loop turns.
    model.setData(a.id, loadedData({makeServer(1, "one"), makeServer(2, "two")}));
    EXPECT_TRUE(testing::spinUntil([&] { return listSection(list, a.id)->rows().size() == 2; }));

    // A later poll waits for the showing, which reads it at once.
    const int before = model.scopeReads;
    model.setData(a.id,
                  loadedData({makeServer(1, "one"), makeServer(2, "two"), makeServer(3, "three")}));
    testing::deliverPosted();
    EXPECT_EQ(model.scopeReads, before);
    EXPECT_EQ(listSection(list, a.id)->rows().size(), 2u);
    list.show();
    EXPECT_EQ(listSection(list, a.id)->rows().size(), 3u);
}

// ---- In a scroll area ----

TEST(ServerListReach, RowsFarFromTheViewWaitHiddenAndShowAsTheViewNears) {
    std::vector<fernhold::Server> servers;
    for (int id = 1; id <= 120; ++id) {
        // Adding 1000 gives every name four digits, s-1001 to s-1120, so sorting by name keeps the
        // order of the ids. With plain numbers "s-10" would come before "s-2".
        servers.push_back(makeServer(id, "s-" + std::to_string(1000 + id)));
    }
    const ProjectData data = loadedData(servers);
    ServerList::State state;
    state.sections = {ServerList::Section{makeProject("Fleet"), &data, false, {}}};
    QScrollArea area;
    area.setWidgetResizable(true);
    auto* list = new ServerList;
    // The scroll area takes ownership of the list and deletes it, so the test does not.
    area.setWidget(list);
    area.resize(360, 300);
    area.show();
    area.activateWindow();
    // A widget gets the keyboard focus only in the active window, and the focus checks below
    // depend on it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&area, testing::patienceMs));
    list->apply(ServerList::plan(state), true);
    ASSERT_TRUE(testing::waitUntilSettled(area));
    const std::vector<RowButton*>& rows = listSections(*list).front()->rows();
    ASSERT_EQ(rows.size(), 120u);
    QScrollBar& bar = *area.verticalScrollBar();
    ASSERT_GT(rows.back()->y(), 3 * area.viewport()->height()) << "the list reaches far below";

    // Each row shows when it lies within a view's height (or the margin) of the part in view; the
    // first and last rows always show: the keyboard's path through the list starts and ends there.
    const auto expectReach = [&](const char* where) {
        SCOPED_TRACE(where);
        const int margin = std::max(area.viewport()->height(), ServerList::reachMargin);
        const int top = bar.value() - margin;
        // Both ends are inclusive, as QRect::bottom() is the last row of pixels, hence the 1 taken
        // off. With a view and a margin of 300 each and the bar at 1000, the reach runs from 700
        // to 1599.
        const int bottom = bar.value() + area.viewport()->height() - 1 + margin;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            // A row's geometry is relative to its parent. Adding the parent's position gives the
            // place within the list, which is what the scroll bar's value measures.
            const QRect placed = rows[i]->geometry().translated(rows[i]->parentWidget()->pos());
            const bool near = placed.bottom() >= top && placed.top() <= bottom;
            const bool nextToKeyboard = (rows[i]->hasFocus()) ||
                                        (i > 0 && rows[i - 1]->hasFocus()) ||
                                        (i + 1 < rows.size() && rows[i + 1]->hasFocus());
            const bool kept = i == 0 || i + 1 == rows.size() || nextToKeyboard;
            // Checks both directions: rows in reach must be shown and the others hidden.
            // isVisible() stays true for a widget that is merely scrolled out of view, so false
            // means that the row itself was hidden.
            EXPECT_EQ(rows[i]->isVisible(), near || kept) << i;
        }
    };
    expectReach("at the top");
    EXPECT_FALSE(rows[60]->isVisible());

    // Scrolled to the middle, the rows there show at once, before the next paint.
    bar.setValue(rows[60]->y());
    expectReach("in the middle");
    EXPECT_TRUE(rows[60]->isVisible());

    // The row that holds the keyboard stays, wherever the view goes, and so do its neighbours:
    // Tab and Shift+Tab go on to them before the view has scrolled.
    rows[60]->setFocus();
    ASSERT_TRUE(rows[60]->hasFocus());
    bar.setValue(0);
    EXPECT_TRUE(rows[60]->isVisible());
    EXPECT_TRUE(rows[59]->isVisible());
    EXPECT_TRUE(rows[61]->isVisible());
    // Two places from the focused row and far from the view, so neither rule keeps it. This marks
    // where the neighbours' exception ends.
    EXPECT_FALSE(rows[62]->isVisible());
    expectReach("the keyboard far below the view");

    // A taller view reaches further.
    area.resize(360, 700);
    // The resize changes the height of the view and with it the margin that expectReach computes,
    // so the layout has to settle before the rows are measured.
    ASSERT_TRUE(testing::waitUntilSettled(area));
    expectReach("in a taller view");

    // A list of its own, in no scroll area, shows every row.
    ServerList alone;
    alone.resize(360, 10);
    alone.apply(ServerList::plan(state), true);
    // The height hint is known only once the rows exist, so the list gets its full height after
    // apply.
    alone.resize(360, alone.sizeHint().height());
    alone.show();
    for (RowButton* row : listSections(alone).front()->rows()) {
        EXPECT_TRUE(row->isVisible());
    }
}

}  // namespace
}  // namespace corvane
