#pragma once

// A running server's page with its agent paired and reporting, inside the panel window: shared by
// the tests that hear the page as a screen reader user meets it.

#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "corvane/core/AgentStore.h"
#include "corvane/detail/ServerDetailView.h"
#include "corvane/shell/app/AgentStoreAgentSetupModel.h"
#include "corvane/shell/panel/MenuPanel.h"
#include "support/Waiting.h"
#include "support/ui/AgentSnapshots.h"
#include "support/ui/ServerPageFixture.h"
#include "support/ui/Settle.h"

namespace corvane::testing {

class PairedServerPageTest : public ::testing::Test {
protected:
    /// The page of the running server (first changed by `change`, where given) on `tab`, with its
    /// agent paired and reporting the snapshot file `snapshot`, in the panel window, shown and
    /// active, the page's root holding the keyboard as the panel's does.
    ServerDetailView& openPaired(ServerTab tab, const char* snapshot,
                                 const std::function<void(fernhold::Server&)>& change = {}) {
        world.setAccess(fernhold::TokenAccess::readWrite);
        fernhold::Server server = world.server;
        server.status = fernhold::ServerStatus::running;
        if (change) {
            change(server);
        }
        world.update(server);

        ServerDetailView::Inputs inputs;
        inputs.project = world.project;
        inputs.server = world.server;
        inputs.tab = tab;
        inputs.back = [] {};
        inputs.setTab = [](ServerTab) {};
        auto* view = new ServerDetailView(world.model, world.actions, std::move(inputs));
        view->installAgentPanels(panels);
        view->setFixedWidth(390);
        panel.setContent(view);
        panel.resize(390, 900);
        panel.show();
        panel.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&panel, patienceMs));
        world.pair();
        AgentState state;
        state.snapshot = agentFixture(snapshot);
        world.agents.setStates(
            {{AgentStore::serverKey(world.project.id, ServerPageWorld::serverID), state}});
        EXPECT_TRUE(settle(world));
        EXPECT_TRUE(waitUntilSettled(panel));
        view->setFocus(Qt::OtherFocusReason);
        return *view;
    }

    ServerPageWorld world;
    AgentStoreAgentSetupModel panels{world.agents, world.clock};
    MenuPanel panel;
};

}  // namespace corvane::testing
