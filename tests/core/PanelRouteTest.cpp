/*
 * Checks how a route changes what the panel shows, on plain values with no window involved.
 * apply() takes a route, the present page state and whether costs are shown, and returns the state
 * that follows. Its results are compared as whole values, so the equality tests at the top are
 * what the later tables rest on. isOtherTabOf() then separates a change of tab on the page already
 * open from a move to a different page.
 */
#include "corvane/core/PanelRoute.h"

#include <gtest/gtest.h>

#include <functional>

namespace corvane {
namespace {

const QUuid routedProject =
    QUuid::fromString(QStringLiteral("1b4e28ba-2fa1-11d2-883f-0016d3cca427"));

TEST(PanelRoute, EqualityComparesCaseAndPayload) {
    const PanelRoute a{PanelRoute::Container{routedProject, 7, QStringLiteral("web")}};
    // The parentheses around each route keep the commas inside its braces from being read as
    // separators of the macro's arguments.
    EXPECT_EQ(a, (PanelRoute{PanelRoute::Container{routedProject, 7, QStringLiteral("web")}}));
    EXPECT_NE(a, (PanelRoute{PanelRoute::Container{routedProject, 7, QStringLiteral("db")}}));
    EXPECT_NE(a, (PanelRoute{PanelRoute::Container{routedProject, 8, QStringLiteral("web")}}));
    EXPECT_NE((PanelRoute{PanelRoute::Server{routedProject, 7, MetricRange::hour}}),
              (PanelRoute{PanelRoute::Server{routedProject, 7, MetricRange::day}}));
    // Both routes hold the same project and server, so only the kind of route can make them
    // differ.
    EXPECT_NE((PanelRoute{PanelRoute::Agent{routedProject, 7}}),
              (PanelRoute{PanelRoute::ServerTab{routedProject, 7, ServerTab::overview}}));
    EXPECT_NE((PanelRoute{PanelRoute::Agent{routedProject, 7}}),
              (PanelRoute{PanelRoute::Agent{QUuid(), 7}}));
    EXPECT_EQ((PanelRoute{PanelRoute::Costs{}}), (PanelRoute{PanelRoute::Costs{}}));
    EXPECT_NE((PanelRoute{PanelRoute::Costs{}}), (PanelRoute{PanelRoute::Servers{}}));
}

TEST(PanelRoute, AppliesToThePageState) {
    // Every field differs from what the routes below should write, for instance server 3 against
    // 7, so a value wrongly carried over from the old target shows up.
    const DetailTarget open{routedProject,          3, MetricRange::week, true, ServerTab::details,
                            QStringLiteral("cache")};
    // A detail page open on the costs tab with the add-routedProject sheet up: every route shows
    // what it leaves alone.
    const PanelPageState start{open, PanelTab::costs, true};
    struct Row {
        const char* name;
        PanelRoute route;
        bool showsCosts;
        PanelPageState expected;
    };
    // The four routes to a server build a fresh target: week, the agent flag, the details tab and
    // "cache" are all gone unless the route sets them anew. They close the sheet but leave the
    // costs tab chosen underneath. Servers and Costs drop the target, and with costs hidden the
    // Costs route lands on the servers tab. AddProject changes nothing but the sheet.
    const Row rows[] = {
        {"server",
         {PanelRoute::Server{routedProject, 7, MetricRange::sixHours}},
         true,
         {DetailTarget{routedProject, 7, MetricRange::sixHours, false, ServerTab::overview,
                       std::nullopt},
          PanelTab::costs, false}},
        {"agent",
         {PanelRoute::Agent{routedProject, 7}},
         true,
         {DetailTarget{routedProject, 7, std::nullopt, true, ServerTab::overview, std::nullopt},
          PanelTab::costs, false}},
        {"serverTab",
         {PanelRoute::ServerTab{routedProject, 7, ServerTab::docker}},
         true,
         {DetailTarget{routedProject, 7, std::nullopt, false, ServerTab::docker, std::nullopt},
          PanelTab::costs, false}},
        {"container",
         {PanelRoute::Container{routedProject, 7, QStringLiteral("web")}},
         true,
         {DetailTarget{routedProject, 7, std::nullopt, false, ServerTab::docker,
                       QStringLiteral("web")},
          PanelTab::costs, false}},
        {"servers", {PanelRoute::Servers{}}, true, {std::nullopt, PanelTab::servers, false}},
        {"costs", {PanelRoute::Costs{}}, true, {std::nullopt, PanelTab::costs, false}},
        {"costs while hidden",
         {PanelRoute::Costs{}},
         false,
         {std::nullopt, PanelTab::servers, false}},
        {"addProject", {PanelRoute::AddProject{}}, true, {open, PanelTab::costs, true}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(apply(row.route, start, row.showsCosts), row.expected);
    }
    // The add-routedProject route turns the sheet on over an open server page.
    PanelPageState closed{open, PanelTab::servers, false};
    // The table starts with the sheet already up, so its addProject row would pass even if the
    // route did nothing. Here the sheet starts closed and has to become true.
    EXPECT_EQ(apply({PanelRoute::AddProject{}}, closed, true),
              (PanelPageState{open, PanelTab::servers, true}));
}

TEST(DetailTarget, PlainTargetDiffersFromOneWithARange) {
    DetailTarget plain = DetailTarget::plain(routedProject, 7);
    EXPECT_EQ(plain, (DetailTarget{routedProject, 7, std::nullopt, false, ServerTab::overview,
                                   std::nullopt}));
    DetailTarget ranged = plain;
    // Having no range is a value of its own: a target that names the hour is not equal to one that
    // names none.
    ranged.range = MetricRange::hour;
    EXPECT_NE(plain, ranged);
    EXPECT_EQ(rawValue(PanelTab::servers), "Servers");
    EXPECT_EQ(rawValue(PanelTab::costs), "Costs");
}

/// A route to the page on show, on another tab, builds that page anew; a target that differs in
/// anything else is another page (or, for the range alone, the same page kept as it is).
TEST(DetailTarget, AnotherTabOfThePageOnShowIsToldFromAnotherPage) {
    // The agent flag is off and no container is set, so the rows below can turn on either one as
    // the sole difference besides the tab.
    const DetailTarget shown{routedProject,      3,           MetricRange::week, false,
                             ServerTab::details, std::nullopt};
    struct Row {
        const char* name;
        std::function<void(DetailTarget&)> change;
        bool otherTab;
    };
    // The rows for another project, server, agent page or container change the tab too and still
    // expect false: a different tab counts only while all of those agree. The range is left out of
    // the comparison, so changing it along with the tab keeps the answer true, and changing it
    // alone gives false.
    const Row rows[] = {
        {"the same target", [](DetailTarget&) {}, false},
        {"another tab", [](DetailTarget& t) { t.tab = ServerTab::docker; }, true},
        {"another tab and range",
         [](DetailTarget& t) {
             t.tab = ServerTab::overview;
             t.range = std::nullopt;
         },
         true},
        {"another range alone", [](DetailTarget& t) { t.range = MetricRange::hour; }, false},
        {"another project",
         [](DetailTarget& t) {
             t.tab = ServerTab::docker;
             t.project = QUuid();
         },
         false},
        {"another server",
         [](DetailTarget& t) {
             t.tab = ServerTab::docker;
             t.server = 4;
         },
         false},
        {"the agent page",
         [](DetailTarget& t) {
             t.tab = ServerTab::docker;
             t.agent = true;
         },
         false},
        {"a container",
         [](DetailTarget& t) {
             t.tab = ServerTab::docker;
             t.container = QStringLiteral("cache");
         },
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row edits its own copy, so changes don't add up from row to row and shown stays the
        // page being compared with.
        DetailTarget asked = shown;
        row.change(asked);
        EXPECT_EQ(isOtherTabOf(asked, shown), row.otherTab);
    }
}

}  // namespace
}  // namespace corvane
