#include <QPointer>

#include <functional>
#include <optional>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "corvane/kit/SegmentedControl.h"
#include "corvane/shell/panel/PopoverView.h"
#include "corvane/shell/panel/SearchBar.h"
#include "shell/panel/PopoverFixture.h"
#include "support/ui/PanelParts.h"
#include "support/ui/PanelStandIns.h"

using namespace corvane;
using namespace corvane::testing;

namespace {

class PageSetAsideTest : public PopoverFixture {};

// A page the panel leaves is kept a while for a screen reader, and what still runs in it may
// call back: whatever it was given, and whatever its parts signal, changes nothing any more.
TEST_F(PageSetAsideTest, ReachesThePanelNoMore) {
    int settingsShown = 0;
    world.actions.setShowSettings([&] { ++settingsShown; });
    std::vector<DetailPage> details;
    std::vector<ServerListInputs> lists;
    std::vector<CostsInputs> costs;
    std::vector<std::function<void(bool)>> adds;
    std::vector<std::function<void(const QUuid&, std::optional<std::int64_t>)>> alerts;
    PanelPages pages;
    pages.detail = [&](const DetailPage& page) {
        details.push_back(page);
        return standInDetail(page);
    };
    pages.serverList = [&](const ServerListInputs& in) {
        lists.push_back(in);
        return ServerListPage{new QWidget, {}, {}};
    };
    pages.costs = [&](const CostsInputs& in) {
        costs.push_back(in);
        return CostsPage{new QWidget, {}};
    };
    pages.onboarding = [&](bool, std::function<void(bool)> done) {
        adds.push_back(done);
        return new QWidget;
    };
    pages.headline = [&](auto openAlert) {
        alerts.push_back(openAlert);
        return new QWidget;
    };
    open(pages);
    // Where the panel is, leaving out the heights it measures.
    auto where = [this] {
        const PanelState& s = view->state();
        return std::make_tuple(s.adding, s.detail, s.tab, s.costProject, s.query, s.searching,
                               s.highlight(), view->page(), shownPage(*view));
    };

    // The servers tab's list, its search bar, tabs and headline, left for a server's page.
    ASSERT_EQ(lists.size(), 1u);
    ASSERT_EQ(alerts.size(), 1u);
    QPointer<SearchBar> bar = panelSearchBar(*view);
    QPointer<SegmentedControl> tabs = panelTabs(*view);
    ASSERT_TRUE(bar && tabs);
    view->open(alpha.id, 2);
    ASSERT_EQ(details.size(), 1u);
    const DetailPage serverPage = details.back();
    const auto onServer = where();
    lists.front().open(beta.id, 7);
    alerts.front()(alpha.id, std::nullopt);
    Q_EMIT bar->queryEdited(QStringLiteral("web"));
    Q_EMIT bar->cleared();
    tabs->setSelection(QStringLiteral("Costs"));
    Q_EMIT tabs->selectionChanged(QStringLiteral("Costs"));
    waitUntilSettled(window);
    EXPECT_EQ(where(), onServer);

    // The server's page, left for another server's.
    post(PanelRoute{PanelRoute::Server{alpha.id, 1, MetricRange::hour}});
    ASSERT_EQ(details.size(), 2u);
    const auto onOther = where();
    serverPage.back();
    serverPage.openAgent();
    serverPage.openContainer(QStringLiteral("redis"));
    serverPage.setTab(ServerTab::docker);
    waitUntilSettled(window);
    EXPECT_EQ(where(), onOther);
    EXPECT_EQ(details.size(), 2u) << "no page was built for a page set aside";

    // The costs tab, left for the servers tab.
    post(PanelRoute{PanelRoute::Costs{}});
    ASSERT_EQ(costs.size(), 1u);
    key(Qt::Key_1, Qt::ControlModifier);
    ASSERT_EQ(view->state().tab, PanelTab::servers);
    const auto onServers = where();
    costs.back().setFocus(alpha.id);
    costs.back().openServer(alpha.id, 2);
    costs.back().openSettings();
    waitUntilSettled(window);
    EXPECT_EQ(where(), onServers);
    EXPECT_EQ(settingsShown, 0);

    // An add given up, and another begun: the first one's answer does not end the second.
    post(PanelRoute{PanelRoute::AddProject{}});
    post(PanelRoute{PanelRoute::Servers{}});
    post(PanelRoute{PanelRoute::AddProject{}});
    ASSERT_EQ(adds.size(), 2u);
    adds.front()(true);
    waitUntilSettled(window);
    EXPECT_TRUE(view->state().adding);
    EXPECT_EQ(view->page(), PanelPage::onboarding);
    // The page shown still reaches it.
    adds.back()(false);
    waitUntilSettled(window);
    EXPECT_FALSE(view->state().adding);
}

}  // namespace
