// The read models over the monitor announce a change only when something they read changed: the
// lock and a poll's start reach none of them but the panel's; the end of a poll reaches those
// that show the pollers' data; the server page sees another poller only when the set of
// pollers changes; a collapsed section reaches the server list alone.

#include <QSignalSpy>

#include <memory>
#include <string>
#include <vector>

#include "core/MonitorFixture.h"
#include "corvane/kit/AppActions.h"
#include "corvane/shell/app/MonitorCostsModel.h"
#include "corvane/shell/app/MonitorFleetHeadlineModel.h"
#include "corvane/shell/app/MonitorPanelModel.h"
#include "corvane/shell/app/MonitorServerListModel.h"
#include "corvane/shell/app/MonitorServerPageModel.h"
#include "corvane/shell/app/MonitorSettingsModel.h"
#include "corvane/shell/app/MonitorTrayModel.h"
#include "corvane/shell/panel/PanelModel.h"

namespace corvane::testing {
namespace {

class MonitorReadModelsTest : public MonitorFixture {
protected:
    void SetUp() override {
        MonitorFixture::SetUp();
        shop = addProject("shop");
        blog = addProject("blog");
        api(shop).setServers({cannedServer(1, "web")});
        api(blog).setServers({cannedServer(2, "db")});
        start();
        costs = std::make_unique<MonitorCostsModel>(*monitor, clock);
        headline = std::make_unique<MonitorFleetHeadlineModel>(*monitor);
        list = std::make_unique<MonitorServerListModel>(*monitor);
        page = std::make_unique<MonitorServerPageModel>(*monitor, actions, clock);
        tray = std::make_unique<MonitorTrayModel>(*store, *monitor);
        servers = std::make_unique<MonitorSettingsModel>(*monitor, CheckToken());
        panel = std::make_unique<MonitorPanelModel>(*monitor);
        watch("costs", costs.get(), &CostsModel::changed);
        watch("headline", headline.get(), &FleetHeadlineModel::changed);
        watch("server list", list.get(), &ServerListModel::changed);
        watch("server page", page.get(), &ServerPageModel::changed);
        watch("tray", tray.get(), &TrayModel::changed);
        watch("settings servers", servers.get(), &SettingsModel::changed);
    }

    void TearDown() override {
        spies.clear();
        panel.reset();
        servers.reset();
        tray.reset();
        page.reset();
        list.reset();
        headline.reset();
        costs.reset();
        MonitorFixture::TearDown();
    }

    template <class Model, class Signal>
    void watch(const char* name, Model* model, Signal signal) {
        spies.push_back({name, std::make_unique<QSignalSpy>(model, signal)});
    }
    /// Starts a pass whose two polls wait for their servers; true once both wait.
    bool startHeldPolls() {
        api(shop).hold(Endpoint::servers);
        api(blog).hold(Endpoint::servers);
        nextPassStarted();
        return spinUntil([&] {
            return api(shop).waiting(Endpoint::servers) == 1 &&
                   api(blog).waiting(Endpoint::servers) == 1;
        });
    }
    void releasePolls() {
        api(shop).release(Endpoint::servers);
        api(blog).release(Endpoint::servers);
    }
    void clearSpies() {
        for (auto& [name, spy] : spies) {
            spy->clear();
        }
    }

    struct Watched {
        std::string name;
        std::unique_ptr<QSignalSpy> spy;
    };

    QUuid shop;
    QUuid blog;
    std::unique_ptr<MonitorCostsModel> costs;
    std::unique_ptr<MonitorFleetHeadlineModel> headline;
    std::unique_ptr<MonitorServerListModel> list;
    AppActions actions;
    std::unique_ptr<MonitorServerPageModel> page;
    std::unique_ptr<MonitorTrayModel> tray;
    std::unique_ptr<MonitorSettingsModel> servers;
    std::unique_ptr<MonitorPanelModel> panel;
    std::vector<Watched> spies;
};

TEST_F(MonitorReadModelsTest, TheLockAndAPollsStartReachOnlyThePanel) {
    QSignalSpy panelChanges(panel.get(), &PanelModel::changed);
    const std::uint64_t shopPoller = page->polled(shop, 1)->poller;
    const std::uint64_t blogPoller = page->polled(blog, 2)->poller;

    monitor->lock().lock();
    ASSERT_TRUE(monitor->locked());
    EXPECT_GE(panelChanges.count(), 1);
    for (const auto& [name, spy] : spies) {
        EXPECT_EQ(spy->count(), 0) << name << " re-read on the lock";
    }

    panelChanges.clear();
    // Both polls wait: an end of a poll while the test looks would be a change for every model.
    ASSERT_TRUE(startHeldPolls());
    ASSERT_TRUE(monitor->poller(blog)->isLoading());
    EXPECT_GE(panelChanges.count(), 1);  // the header spins
    for (const auto& [name, spy] : spies) {
        EXPECT_EQ(spy->count(), 0) << name << " re-read when a poll started";
    }

    clearSpies();
    releasePolls();
    settle();
    ASSERT_FALSE(monitor->poller(shop)->isLoading());
    ASSERT_FALSE(monitor->poller(blog)->isLoading());
    for (const auto& [name, spy] : spies) {
        EXPECT_GE(spy->count(), 1) << name << " missed the end of a poll";
    }
    // A poll changes no poller of the page, in this project or another.
    EXPECT_EQ(page->polled(shop, 1)->poller, shopPoller);
    EXPECT_EQ(page->polled(blog, 2)->poller, blogPoller);
}

TEST_F(MonitorReadModelsTest, TheServerPageHearsWhenAPollerGoes) {
    ASSERT_TRUE(page->polled(blog, 2).has_value());
    resultOf(store->remove(blog));
    settle();
    ASSERT_EQ(monitor->poller(blog), nullptr);
    EXPECT_FALSE(page->polled(blog, 2).has_value());
    for (const auto& [name, spy] : spies) {
        EXPECT_GE(spy->count(), 1) << name << " missed a removed project";
    }
}

TEST_F(MonitorReadModelsTest, CollapsingASectionReachesTheServerListButNotThePanelOrCosts) {
    QSignalSpy panelChanges(panel.get(), &PanelModel::changed);
    QSignalSpy listChanges(list.get(), &ServerListModel::changed);
    QSignalSpy costChanges(costs.get(), &CostsModel::changed);
    QSignalSpy headlineChanges(headline.get(), &FleetHeadlineModel::changed);
    store->setCollapsed({shop});
    EXPECT_EQ(listChanges.count(), 1);
    EXPECT_EQ(panelChanges.count(), 0);
    EXPECT_EQ(costChanges.count(), 0);
    EXPECT_EQ(headlineChanges.count(), 0);

    // Choosing what is in view reaches all four.
    store->setSelectedID(shop);
    store->setShowsAll(false);
    EXPECT_GE(listChanges.count(), 2);
    EXPECT_GE(panelChanges.count(), 1);
    EXPECT_GE(costChanges.count(), 1);
    EXPECT_GE(headlineChanges.count(), 1);
}

TEST_F(MonitorReadModelsTest, ThePanelReadsValuesAndHearsOnlyWhatChangesThem) {
    // The servers of a project's last poll; none without a poller.
    ASSERT_EQ(panel->servers(shop).size(), 1u);
    EXPECT_EQ(panel->servers(shop)[0].name, "web");
    EXPECT_TRUE(panel->servers(QUuid::createUuid()).empty());

    // One project chosen is alone in view; none puts every project in view again.
    panel->chooseProject(shop);
    EXPECT_EQ(panel->selectedID(), shop);
    EXPECT_FALSE(panel->showsAll());
    ASSERT_EQ(panel->scope().size(), 1u);
    EXPECT_EQ(panel->scope()[0].id, shop);
    panel->chooseProject(std::nullopt);
    EXPECT_TRUE(panel->showsAll());
    EXPECT_EQ(panel->scope().size(), 2u);
    panel->chooseProject(shop);

    // The compact rows are a setting.
    const bool compact = settings->value().compactList;
    panel->setCompactList(!compact);
    EXPECT_EQ(settings->value().compactList, !compact);
    EXPECT_EQ(panel->settings().compactList, !compact);

    // Polls start in and out of view: the panel hears once, when polling in view begins.
    QSignalSpy panelChanges(panel.get(), &PanelModel::changed);
    ASSERT_TRUE(startHeldPolls());
    EXPECT_TRUE(panel->polling());
    EXPECT_EQ(panelChanges.count(), 1);
    releasePolls();
    settle();
    EXPECT_FALSE(panel->polling());

    // The lock reaches the panel; a password that cannot be checked leaves it locked and
    // changes nothing the panel reads.
    monitor->lock().lock();
    panelChanges.clear();
    ownerAuth->answerAlways({OwnerAuthAnswer::Kind::unavailable, QStringLiteral("no PAM")});
    resultOf(monitor->unlock(QStringLiteral("x")));
    ASSERT_TRUE(monitor->lockProblem().has_value());
    EXPECT_TRUE(panel->locked());
    EXPECT_EQ(panelChanges.count(), 0);
}

}  // namespace
}  // namespace corvane::testing
