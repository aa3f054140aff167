/*
 * Checks an object that holds replaceable callbacks and observable values: calling an operation
 * runs the callback installed last and every install signals, while a value signals only when it
 * differs from the one held.
 */
#include "corvane/kit/AppActions.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(AppActionsTest, OperationsStartAsNoOpsAndEveryInstallNotifies) {
    AppActions actions;
    // No expectation follows these four calls: they only have to return with nothing installed
    // yet.
    actions.showSettings();
    actions.openPanel();
    actions.resize(300);
    actions.shortcutChanged();

    QSignalSpy spy(&actions, &AppActions::operationsChanged);
    int calls = 0;
    auto count = [&calls] { ++calls; };
    actions.setShowSettings(count);
    actions.setShowSettings(count);
    EXPECT_EQ(spy.count(), 2);
    actions.showSettings();
    // One call, though the callback was installed twice: an install replaces the previous callback
    // and does not add to it.
    EXPECT_EQ(calls, 1);

    double reported = 0;
    actions.setResize([&reported](double h) { reported = h; });
    actions.resize(412.5);
    EXPECT_EQ(reported, 412.5);

    actions.setShowSettings({});
    actions.showSettings();
    EXPECT_EQ(calls, 1) << "an empty operation installs a no-op";
}

TEST(AppActionsTest, ValuesNotifyOnlyOnARealChange) {
    AppActions actions;
    EXPECT_EQ(actions.screenHeight(), 800);
    EXPECT_EQ(actions.opened(), 0);
    EXPECT_FALSE(actions.route());
    EXPECT_FALSE(actions.chartRange());

    QSignalSpy route(&actions, &AppActions::routeChanged);
    QSignalSpy height(&actions, &AppActions::screenHeightChanged);
    QSignalSpy range(&actions, &AppActions::chartRangeChanged);
    QSignalSpy opened(&actions, &AppActions::openedChanged);

    const PanelRoute costs{PanelRoute::Costs{}};
    actions.setRoute(costs);
    actions.setRoute(costs);
    EXPECT_EQ(route.count(), 1) << "posting the route it holds does not trigger the panel again";
    // Clearing counts as a change too, so the three signals are costs, empty, costs; without it
    // the last post would be silent.
    actions.setRoute(std::nullopt);
    actions.setRoute(costs);
    EXPECT_EQ(route.count(), 3) << "a consumed route can be posted again";

    // 800 is already the starting height, so only the first 875 signals.
    actions.setScreenHeight(800);
    actions.setScreenHeight(875);
    actions.setScreenHeight(875);
    EXPECT_EQ(height.count(), 1);

    actions.setChartRange(MetricRange::hour);
    actions.setChartRange(MetricRange::hour);
    EXPECT_EQ(range.count(), 1);
    EXPECT_EQ(actions.chartRange(), MetricRange::hour);

    actions.setOpened(1);
    actions.setOpened(2);
    actions.setOpened(2);
    EXPECT_EQ(opened.count(), 2);
}

}  // namespace
}  // namespace corvane
