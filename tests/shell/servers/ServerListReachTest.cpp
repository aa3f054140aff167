// The server list in a scroll area shows every row in the area's view, whatever moved or sized the
// widgets around it: the view, the page it lies on, the part above it, the window, the area itself.

#include "corvane/shell/servers/ServerList.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/ui/RowsInView.h"
#include "support/ui/ServerFixtures.h"
#include "support/ui/Settle.h"

namespace corvane {
namespace {

using testing::expectRowsInViewDrawn;
using testing::loadedData;
using testing::makeProject;
using testing::makeServer;

/// A window holding a scroll area inside a box that follows the window's size, the area placed by
/// hand as the panel places its own; the area's page has a tall part above the list of 60 servers.
struct ReachWindow {
    ReachWindow() {
        std::vector<fernhold::Server> servers;
        for (int id = 1; id <= 60; ++id) {
            servers.push_back(makeServer(id, "s-" + std::to_string(1000 + id)));
        }
        data = loadedData(servers);
        state.sections = {ServerList::Section{makeProject("Fleet"), &data, false, {}}};

        auto* fill = new QVBoxLayout(&window);
        fill->setContentsMargins(0, 0, 0, 0);
        fill->addWidget(box);
        area = new QScrollArea(box);
        area->setWidgetResizable(true);
        page = new QWidget;
        auto* column = new QVBoxLayout(page);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        above = new QLabel(QStringLiteral("Above the list"));
        above->setFixedHeight(120);
        column->addWidget(above);
        list = new ServerList;
        column->addWidget(list);
        column->addStretch(1);
        area->setWidget(page);
        list->apply(ServerList::plan(state), true);
        window.resize(360, 400);
        area->setGeometry(0, 0, 360, 400);
        window.show();
    }

    ProjectData data;
    ServerList::State state;
    QWidget window;
    QWidget* box = new QWidget;
    QScrollArea* area = nullptr;
    QWidget* page = nullptr;
    QLabel* above = nullptr;
    ServerList* list = nullptr;
};

struct ReachPath {
    const char* name;
    std::function<void(ReachWindow&)> walk;
};

TEST(ServerListReachPaths, EveryRowInTheViewShowsWhateverMovedOrSizedTheWidgetsAroundIt) {
    const ReachPath paths[] = {
        {"shown", [](ReachWindow&) {}},
        // A panel fitted to its content: the view grows first, the window a moment later.
        {"the view grows before its window",
         [](ReachWindow& at) {
             at.window.resize(360, 120);
             at.area->setGeometry(0, 0, 360, 120);
             testing::waitUntilSettled(at.window);
             at.area->setGeometry(0, 0, 360, 900);
             testing::waitUntilSettled(at.window);
             at.window.resize(360, 900);
         }},
        {"the view shrinks and grows",
         [](ReachWindow& at) {
             at.area->setGeometry(0, 0, 360, 150);
             testing::waitUntilSettled(at.window);
             at.area->setGeometry(0, 0, 360, 900);
             at.window.resize(360, 900);
         }},
        {"a tall part above the list goes",
         [](ReachWindow& at) {
             at.above->setFixedHeight(700);
             testing::waitUntilSettled(at.window);
             at.above->hide();
         }},
        {"scrolled by leaps",
         [](ReachWindow& at) {
             QScrollBar& bar = *at.area->verticalScrollBar();
             for (const int value : {bar.maximum(), 0, bar.maximum() / 2}) {
                 bar.setValue(value);
             }
         }},
        {"the page moved to another scroll area",
         [](ReachWindow& at) {
             auto* other = new QScrollArea(at.box);
             other->setWidgetResizable(true);
             other->setGeometry(0, 0, 360, 400);
             other->setWidget(at.area->takeWidget());
             other->show();
             at.area->hide();
             testing::waitUntilSettled(at.window);
             other->verticalScrollBar()->setValue(other->verticalScrollBar()->maximum() / 2);
             at.area = other;
         }},
    };
    for (const ReachPath& path : paths) {
        SCOPED_TRACE(path.name);
        ReachWindow at;
        ASSERT_TRUE(testing::waitUntilSettled(at.window));
        path.walk(at);
        ASSERT_TRUE(testing::waitUntilSettled(at.window));
        expectRowsInViewDrawn(*at.list, *at.area->viewport(), at.window);
    }
}

/// Taken out of its scroll area, the list shows every row, those that waited far from the view
/// among them.
TEST(ServerListReachPaths, AListTakenOutOfItsScrollAreaShowsEveryRow) {
    ReachWindow at;
    ASSERT_TRUE(testing::waitUntilSettled(at.window));
    const std::vector<RowButton*>& rows =
        at.list->findChild<ProjectSection*>(QStringLiteral("projectSection"))->rows();
    ASSERT_FALSE(rows[40]->isVisible()) << "the row far below the view waits";

    QWidget* page = at.area->takeWidget();
    page->setParent(&at.window);
    page->setGeometry(0, 0, 360, page->sizeHint().height());
    page->show();
    ASSERT_TRUE(testing::waitUntilSettled(at.window));
    for (RowButton* row : rows) {
        EXPECT_TRUE(row->isVisible()) << row->objectName().toStdString();
    }
}

}  // namespace
}  // namespace corvane
