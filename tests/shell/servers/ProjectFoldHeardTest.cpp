// What a screen reader hears as a project's section of the server list is folded or unfolded.

#include <QTest>

#include <gtest/gtest.h>

#include <vector>

#include "corvane/shell/servers/ServerList.h"
#include "support/Waiting.h"
#include "support/ui/FakeServerListModel.h"
#include "support/ui/FocusPixels.h"
#include "support/ui/Heard.h"
#include "support/ui/Parts.h"
#include "support/ui/ServerFixtures.h"

namespace corvane {
namespace {

using testing::loadedData;
using testing::makeProject;
using testing::makeServer;
using testing::shownNamed;

ProjectSection* foldedSection(const ServerList& list, const QUuid& project) {
    for (ProjectSection* section : list.findChildren<ProjectSection*>(
             QStringLiteral("projectSection"), Qt::FindDirectChildrenOnly)) {
        if (section->project() == project && !section->isHidden()) {
            return section;
        }
    }
    ADD_FAILURE() << "no section of " << project.toString().toStdString();
    return nullptr;
}

/// A screen reader hears a fold or an unfold by Return as it shows (Qt tells it no change of the
/// header's expanded state), in the words it says of the header's state, and what unfolds tells
/// nothing more; a section a search opens is no fold the user asked for and is not told.
TEST(ProjectFoldHeard, AFoldByTheHeaderIsToldAsItShowsAndNotOneASearchMakes) {
    testing::FakeServerListModel model;
    const Project a = makeProject("Alpha");
    const Project b = makeProject("Beta");
    model.setScope({a, b});
    model.setData(a.id, loadedData({makeServer(1, "one"), makeServer(2, "two")}));
    model.setData(b.id, loadedData({makeServer(3, "three")}));
    ServerList list;
    list.resize(360, 400);
    list.bind(model);
    list.show();
    auto* header = shownNamed<ProjectHeader>(*foldedSection(list, a.id), "projectHeader");
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(testing::heardEcho(header), "(nothing told)");

    // Unfolded, the same rows come back: made anew, each would tell its name, and Orca drops
    // what is told among some fifty of them.
    const std::vector<RowButton*> rows = foldedSection(list, a.id)->rows();
    ASSERT_TRUE(testing::focusActivate(list));
    header->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(testing::spinUntil([&] { return header->hasFocus(); }));
    struct Press {
        QString heard;
        QString state;
        std::size_t rows;
    };
    for (const Press& press : {Press{"Collapsed", "collapsed", 0}, Press{"Expanded", "expanded", 2},
                               Press{"Collapsed", "collapsed", 0}}) {
        QTest::keyClick(header, Qt::Key_Return);
        EXPECT_EQ(testing::heardEcho(header), press.heard);
        EXPECT_EQ(testing::heard(header).states, press.state);
        EXPECT_EQ(foldedSection(list, a.id)->rows().size(), press.rows);
        if (press.rows != 0) {
            EXPECT_EQ(foldedSection(list, a.id)->rows(), rows);
        }
    }

    // A search opens the folded section without a word of it (the last fold's words stay), and
    // folds it again as it ends.
    list.setQuery("one");
    EXPECT_EQ(testing::heard(header).states, "expanded");
    EXPECT_EQ(testing::heardEcho(header), "Collapsed");
    list.setQuery("");
    EXPECT_EQ(testing::heard(header).states, "collapsed");
}

}  // namespace
}  // namespace corvane
