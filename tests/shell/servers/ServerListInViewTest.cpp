// What a screen reader reads of the server list as the panel opens: the lines in view, not those
// of a section far below.

#include "corvane/shell/servers/ServerList.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "corvane/kit/ListPlaceholders.h"
#include "support/ui/Heard.h"
#include "support/ui/Parts.h"
#include "support/ui/ServerFixtures.h"
#include "support/ui/Settle.h"

namespace corvane {
namespace {

using testing::heardLines;
using testing::loadedData;
using testing::makeProject;
using testing::makeServer;

const QString noServers = QStringLiteral("No servers in this project yet.");

/// A list of `state` in a scroll area as the panel's, 300 high.
ServerList* showInArea(QScrollArea& area, const ServerList::State& state) {
    area.setWidgetResizable(true);
    auto* list = new ServerList;
    area.setWidget(list);
    area.resize(360, 300);
    area.show();
    list->apply(ServerList::plan(state), true);
    return list;
}

/// A long project above an empty one: the empty project's line is on the page, far below the part
/// in view, and a screen reader reads it only once the view reaches it.
TEST(ServerListInView, AnEmptyProjectsLineFarBelowIsReadOnlyOnceInView) {
    std::vector<fernhold::Server> servers;
    for (int id = 1; id <= 60; ++id) {
        servers.push_back(makeServer(id, "s-" + std::to_string(1000 + id)));
    }
    const ProjectData fleetData = loadedData(servers);
    const ProjectData spareData = loadedData({});
    ServerList::State state;
    state.sections = {ServerList::Section{makeProject("Fleet"), &fleetData, false, {}},
                      ServerList::Section{makeProject("Spare"), &spareData, false, {}}};
    QScrollArea area;
    ServerList* list = showInArea(area, state);
    ASSERT_TRUE(testing::waitUntilSettled(area));
    EmptyLine* line = list->findChild<EmptyLine*>(QStringLiteral("emptyLine"));
    ASSERT_NE(line, nullptr);
    ASSERT_TRUE(line->isVisible()) << "the line is on the page, only out of view";
    ASSERT_GT(line->mapTo(list, QPoint()).y(), 3 * area.viewport()->height());

    EXPECT_FALSE(heardLines(&area).contains(noServers))
        << heardLines(&area).join(" | ").toStdString();

    QScrollBar& bar = *area.verticalScrollBar();
    bar.setValue(bar.maximum());
    EXPECT_TRUE(heardLines(&area).contains(noServers))
        << heardLines(&area).join(" | ").toStdString();

    // Scrolled back until only the line's first pixel row shows, it is in view; one more up, not.
    const auto* text = line->findChild<QLabel*>(QStringLiteral("emptyText"));
    ASSERT_NE(text, nullptr);
    bar.setValue(text->mapTo(list, QPoint()).y() - area.viewport()->height() + 1);
    EXPECT_TRUE(heardLines(&area).contains(noServers));
    bar.setValue(bar.value() - 1);
    EXPECT_FALSE(heardLines(&area).contains(noServers));
}

/// An empty project alone: its line is in view and read, as are the lines of a list in no scroll
/// area at all.
TEST(ServerListInView, AnEmptyProjectsLineInViewIsRead) {
    const ProjectData spareData = loadedData({});
    ServerList::State state;
    state.sections = {ServerList::Section{makeProject("Spare"), &spareData, false, {}}};
    QScrollArea area;
    showInArea(area, state);
    ASSERT_TRUE(testing::waitUntilSettled(area));
    EXPECT_TRUE(heardLines(&area).contains(noServers))
        << heardLines(&area).join(" | ").toStdString();

    ServerList alone;
    alone.apply(ServerList::plan(state), true);
    alone.resize(360, alone.sizeHint().height());
    alone.show();
    ASSERT_TRUE(testing::waitUntilSettled(alone));
    EXPECT_TRUE(heardLines(&alone).contains(noServers));
}

}  // namespace
}  // namespace corvane
