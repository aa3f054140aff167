// The application's Docker tab, wired as the user meets it: a server page whose agent reports
// containers, a container row clicked, the container page opened through the panel.

#include "corvane/shell/app/CorvaneApp.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include "corvane/agentui/DockerPanel.h"
#include "corvane/core/AgentStore.h"
#include "corvane/core/ProjectPoller.h"
#include "corvane/detail/ServerDetailView.h"
#include "corvane/kit/RowButtonStyle.h"
#include "corvane/shell/panel/PopoverView.h"
#include "support/core/FakeAgentClient.h"
#include "support/core/FakeDesktopNotifications.h"
#include "support/core/FakeHetznerClient.h"
#include "support/core/FakeOwnerAuth.h"
#include "support/core/FakeSleepWatcher.h"
#include "support/core/Fakes.h"
#include "support/ui/AppOverFakes.h"
#include "support/ui/DockerFixtures.h"
#include "support/ui/FakeStatusItem.h"
#include "support/ui/PanelParts.h"
#include "support/ui/Parts.h"
#include "support/ui/Segments.h"

namespace corvane {
namespace {

// Builds a platform whose poller factory hands the same fake client to each poller it makes. The
// token string is ignored, so any text will do when a project is added, while the project id and
// access are passed on. The lambda holds its own shared pointer, which keeps the client alive as
// long as the factory.
CorvaneApp::Platform dockerRoutePlatform(std::shared_ptr<testing::FakeHetznerClient> client) {
    return testing::platformOverFakes(
        [client](const QUuid& project, const std::string&, fernhold::TokenAccess access) {
            return std::make_shared<ProjectPoller>(project, access, client, nullptr);
        });
}

TEST(CorvaneAppDockerTest, AContainerRowOpensTheContainerPageThroughThePanel) {
    auto client = std::make_shared<testing::FakeHetznerClient>();
    // The id 42 has to match the one in the agent store keys and in the call that opens the server
    // page below.
    client->setServers({testing::cannedServer(42, "web-1")});
    CorvaneApp app(dockerRoutePlatform(client));
    const QUuid project =
        testing::resultOf(app.store().add("Shop", "token", fernhold::TokenAccess::readOnly));
    app.launch();
    // Waits for the first reading, since launching does not promise one on return. The poller
    // lookup can give null, so it is tested before its data is read.
    ASSERT_TRUE(testing::spinUntil([&] {
        ProjectPoller* poller = app.findChild<Monitor*>()->poller(project);
        return poller && poller->data().lastUpdated.has_value();
    }));

    AgentState state;
    // The optional needs a value first, because the next line writes through it.
    state.snapshot = fernhold::AgentSnapshot{};
    state.snapshot->docker = testing::dockerFixture("docker-groups-mixed.json");
    app.findChild<Monitor*>()->agents().setStates({{AgentStore::serverKey(project, 42), state}});

    app.statusBar()->show();
    auto* view = qobject_cast<PopoverView*>(app.statusBar()->panel().content());
    ASSERT_NE(view, nullptr);
    view->open(project, 42);
    auto* page = qobject_cast<ServerDetailView*>(testing::shownPage(*view));
    ASSERT_NE(page, nullptr);
    // The server page must be on its Docker tab before the panel is looked up and its visibility
    // checked.
    ASSERT_TRUE(testing::pressServerTab(*page, ServerTab::docker));
    auto* panel = testing::part(*page, "dockerPanel")->findChild<DockerPanel*>();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisibleTo(page));

    // A later reading reaches the same panel.
    state.snapshot->docker->containers.pop_back();
    // Sends the shortened container list under the same key. The pointer comparison that follows
    // shows the panel was updated in place and not rebuilt, so the pointer stays good for the
    // clicks below.
    app.findChild<Monitor*>()->agents().setStates({{AgentStore::serverKey(project, 42), state}});
    EXPECT_EQ(testing::part(*page, "dockerPanel")->findChild<DockerPanel*>(), panel);
    EXPECT_EQ(testing::part<QLabel>(*panel, "containersSummary")->text(), "6 of 9 running");

    // The group's state goes to the application's agent store.
    testing::groupCard(*panel, "project:web")->header()->click();
    // An entry is the server key, a bar and the group's id, so equal group names on two servers
    // stay apart.
    EXPECT_EQ(app.findChild<Monitor*>()->agents().dockerGroups().count(
                  AgentStore::serverKey(project, 42) + "|project:web"),
              1u);

    // The application's clock is the real one: a running container, in an open group at any time.
    RowButton* proxy = testing::containerRow(*panel, "c07");
    ASSERT_NE(proxy, nullptr);
    proxy->click();
    // Handles what the click posted before the shown page is asked for again; the earlier answer
    // was the server page.
    testing::deliverPosted();
    QWidget* shown = testing::shownPage(*view);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->objectName(), "containerPage");
    auto* name = shown->findChild<QLabel*>(QStringLiteral("containerName"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), "proxy");
}

}  // namespace
}  // namespace corvane
