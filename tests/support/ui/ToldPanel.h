#pragma once

// The panel a told run (ToldLines.h) watches: one project's many servers in a real server list over
// a fake list model, shown in a window of its own on a real display with the accessibility bridge
// on.

#include <QAccessible>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "corvane/shell/panel/PopoverView.h"
#include "support/Waiting.h"
#include "support/ui/FakeServerListModel.h"
#include "support/ui/PanelFixture.h"
#include "support/ui/PanelStandIns.h"
#include "support/ui/ServerFixtures.h"
#include "support/ui/ServerListOver.h"
#include "support/ui/Settle.h"

namespace corvane::testing {

/// A panel over "beta" with `count` servers "node-1" to "node-<count>", polled once; its server
/// list shows what `listModel` holds, the poll's data until the test sets other. `show` shows it.
class ToldPanel {
public:
    explicit ToldPanel(int count) {
        world.setProjects({beta});
        for (int id = 1; id <= count; ++id) {
            servers.push_back(cannedServer(id, "node-" + std::to_string(id)));
        }
        world.poll(beta, servers);
        listModel.setScope({beta});
        listModel.setData(beta.id, world.model.poller(beta.id)->data());
    }

    /// Shows the panel in its window, active and settled, and waits until the accessibility bridge
    /// is on. Fatal failures: call under ASSERT_NO_FATAL_FAILURE.
    void show() {
        PanelPages pages;
        pages.serverList = serverListOver(listModel);
        auto* column = new QVBoxLayout(&window);
        view = new PopoverView(world.model, world.actions, withStandIns(pages), world.clock);
        column->addWidget(view);
        window.resize(PopoverView::width, 900);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window, patienceMs));
        ASSERT_TRUE(waitUntilSettled(window));
        // The bridge is on once it reached the accessibility bus.
        ASSERT_TRUE(spinUntil([] { return QAccessible::isActive(); }));
    }

    PanelWorld world;
    const Project beta = project("beta");
    std::vector<fernhold::Server> servers;
    FakeServerListModel listModel;
    QWidget window;
    PopoverView* view = nullptr;
};

}  // namespace corvane::testing
