// A bound server list with many servers makes the rows of the first ones with the read that brings
// them and the rest a slice per turn of the event loop; a row asked for before its slice came (the
// row Back lands on, the highlighted search hit) is made at once.

#include "corvane/shell/servers/ServerList.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "corvane/shell/servers/ServerOrder.h"
#include "corvane/shell/servers/ServerRowNames.h"
#include "support/Waiting.h"
#include "support/core/Fakes.h"
#include "support/ui/FakeServerListModel.h"
#include "support/ui/ServerFixtures.h"

namespace corvane {
namespace {

using testing::loadedData;
using testing::makeProject;
using testing::makeServer;

/// The section of a project; null when the list has none.
ProjectSection* sliceSection(const ServerList& list, const QUuid& project) {
    for (ProjectSection* section : list.findChildren<ProjectSection*>(
             QStringLiteral("projectSection"), Qt::FindDirectChildrenOnly)) {
        if (!section->isHidden() && section->project() == project) {
            return section;
        }
    }
    return nullptr;
}

/// `count` servers numbered from `first`, named so that they list in number order.
std::vector<fernhold::Server> fleet(std::int64_t first, int count) {
    std::vector<fernhold::Server> out;
    for (int i = 0; i < count; ++i) {
        out.push_back(makeServer(first + i, "s-" + std::to_string(10000 + first + i)));
    }
    return out;
}

/// The server numbers of a section's rows in order.
std::vector<std::int64_t> rowNumbers(const ProjectSection& section) {
    std::vector<std::int64_t> out;
    for (const RowButton* row : section.rows()) {
        out.push_back(row->objectName().mid(QStringLiteral("server").size()).toLongLong());
    }
    return out;
}

std::vector<std::int64_t> numbers(std::int64_t first, std::size_t count) {
    std::vector<std::int64_t> out;
    for (std::size_t i = 0; i < count; ++i) {
        out.push_back(first + static_cast<std::int64_t>(i));
    }
    return out;
}

struct SliceWorld {
    static constexpr int perProject = static_cast<int>(ServerList::rowsAtOnce) * 3 + 7;
    testing::FakeServerListModel model;
    Project a = makeProject("Alpha");
    Project b = makeProject("Beta");
    ServerList list;

    SliceWorld() {
        model.setScope({a, b});
        model.setData(a.id, loadedData(fleet(1, perProject)));
        model.setData(b.id, loadedData(fleet(1001, perProject)));
        list.resize(360, 10);
    }
};

TEST(ServerListSlices, TheFirstRowsComeWithTheReadAndTheRestASliceAtATurn) {
    SliceWorld world;
    world.list.bind(world.model);
    world.list.show();
    ProjectSection* alpha = sliceSection(world.list, world.a.id);
    ProjectSection* beta = sliceSection(world.list, world.b.id);
    ASSERT_NE(alpha, nullptr);
    ASSERT_NE(beta, nullptr);
    // The read made the first rows only, in the list's order, and no more of them than it may.
    EXPECT_EQ(rowNumbers(*alpha), numbers(1, ServerList::rowsAtOnce));
    EXPECT_TRUE(beta->rows().empty());

    // The keyboard on the first row stays there, on the same row, as the slices come.
    RowButton* first = alpha->rows().front();
    first->setFocus();
    ASSERT_TRUE(testing::spinUntil([&] { return first->hasFocus(); }));

    ASSERT_TRUE(testing::spinUntil([&] {
        return alpha->rows().size() == std::size_t{SliceWorld::perProject} &&
               beta->rows().size() == std::size_t{SliceWorld::perProject};
    }));
    EXPECT_EQ(rowNumbers(*alpha), numbers(1, SliceWorld::perProject));
    EXPECT_EQ(rowNumbers(*beta), numbers(1001, SliceWorld::perProject));
    EXPECT_EQ(alpha->rows().front(), first);
    EXPECT_EQ(QApplication::focusWidget(), first);
    // Placed one under the other, the section as tall as its rows.
    for (std::size_t i = 1; i < alpha->rows().size(); ++i) {
        ASSERT_EQ(alpha->rows()[i]->y(), alpha->rows()[i - 1]->geometry().bottom() + 1) << i;
    }
    EXPECT_GE(beta->y(), alpha->y() + alpha->rows().back()->geometry().bottom());
}

// A row asked for before its slice, by number or as the highlighted hit, is made at once with the
// rows before it in its section; the rest still come with the slices.
TEST(ServerListSlices, ARowAskedForIsMadeAtOnce) {
    const std::int64_t far = 1001 + ServerList::rowsAtOnce * 2;
    const std::size_t through = ServerList::rowsAtOnce * 2 + 1;
    {
        SCOPED_TRACE("asked for by number");
        SliceWorld world;
        world.list.bind(world.model);
        world.list.show();
        RowButton* row = world.list.rowOf(world.b.id, far);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->objectName(), serverrownames::rowName(far));
        EXPECT_EQ(rowNumbers(*sliceSection(world.list, world.b.id)), numbers(1001, through));
        EXPECT_EQ(world.list.rowOf(world.b.id, 999999), nullptr);
        EXPECT_TRUE(testing::spinUntil([&] {
            return sliceSection(world.list, world.b.id)->rows().size() ==
                   std::size_t{SliceWorld::perProject};
        }));
        EXPECT_EQ(world.list.rowOf(world.b.id, far), row);
    }
    {
        SCOPED_TRACE("the highlighted hit");
        SliceWorld world;
        world.list.setHighlighted(DetailTarget::plain(world.b.id, far));
        world.list.bind(world.model);
        world.list.show();
        EXPECT_EQ(rowNumbers(*sliceSection(world.list, world.b.id)), numbers(1001, through));
    }
}

}  // namespace
}  // namespace corvane
