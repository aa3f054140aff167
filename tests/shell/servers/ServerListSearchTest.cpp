// The server list under a search, as a screen reader meets it: the rows and sections a query leaves
// out wait hidden and come back as the same elements with the same words, so a shorter query tells
// nothing new of them; and a list on a page the panel left reads nothing.

#include "corvane/shell/servers/ServerList.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "corvane/kit/RowButtonStyle.h"
#include "corvane/shell/servers/ServerRowNames.h"
#include "support/Waiting.h"
#include "support/core/Fakes.h"
#include "support/ui/FakeServerListModel.h"
#include "support/ui/Heard.h"
#include "support/ui/ServerFixtures.h"

namespace corvane {
namespace {

using testing::loadedData;
using testing::makeProject;
using testing::makeServer;

/// The section of a project that shows; null when none does.
ProjectSection* searchSection(const ServerList& list, const QUuid& project) {
    for (ProjectSection* section : list.findChildren<ProjectSection*>(
             QStringLiteral("projectSection"), Qt::FindDirectChildrenOnly)) {
        if (!section->isHidden() && section->project() == project) {
            return section;
        }
    }
    return nullptr;
}

/// Every row the list shows in its sections' order, by server number, with the words a screen
/// reader hears of it.
struct SearchedRow {
    QPointer<RowButton> row;
    QString heard;
};
std::map<std::int64_t, SearchedRow> searchedRows(const ServerList& list,
                                                 const std::vector<QUuid>& in) {
    std::map<std::int64_t, SearchedRow> out;
    for (const QUuid& project : in) {
        if (ProjectSection* section = searchSection(list, project)) {
            for (RowButton* row : section->rows()) {
                out[row->objectName().mid(QStringLiteral("server").size()).toLongLong()] = {
                    row, testing::heard(row).name};
            }
        }
    }
    return out;
}

std::vector<fernhold::Server> searchServers(int first, int count) {
    std::vector<fernhold::Server> servers;
    for (int id = first; id < first + count; ++id) {
        servers.push_back(makeServer(id, "node-" + std::to_string(id)));
    }
    return servers;
}

TEST(ServerListSearch, WhatAQueryLeftOutComesBackTheSameElementsWithTheSameWords) {
    testing::FakeServerListModel model;
    const Project beta = makeProject("Beta");
    const Project gamma = makeProject("Gamma");
    model.setScope({beta, gamma});
    model.setData(beta.id, loadedData(searchServers(1, 40)));
    model.setData(gamma.id, loadedData({makeServer(100, "web")}));
    ServerList list;
    list.resize(360, 10);
    list.bind(model);
    list.show();
    ASSERT_EQ(serverrownames::rowName(7), QStringLiteral("server7"));
    // More rows than one read makes: the last come with a slice.
    ASSERT_TRUE(testing::spinUntil([&] {
        return searchedRows(list, {beta.id, gamma.id}).size() == 41u;
    }));
    const std::map<std::int64_t, SearchedRow> before = searchedRows(list, {beta.id, gamma.id});

    // "node-12" leaves out all of Beta's rows but one, and Gamma's section whole.
    list.setQuery(QStringLiteral("node-12"));
    EXPECT_EQ(searchedRows(list, {beta.id, gamma.id}).size(), 1u);
    EXPECT_EQ(searchSection(list, gamma.id), nullptr);

    // Widened again, then ended: every row is the element it was, saying what it said.
    list.setQuery(QStringLiteral("node-1"));
    EXPECT_EQ(searchedRows(list, {beta.id}).size(), 11u);  // node-1, node-10 to node-19
    list.setQuery(QString());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const std::map<std::int64_t, SearchedRow> after = searchedRows(list, {beta.id, gamma.id});
    ASSERT_EQ(after.size(), before.size());
    for (const auto& [server, shown] : before) {
        SCOPED_TRACE(server);
        ASSERT_NE(shown.row, nullptr) << "made anew";
        EXPECT_EQ(after.at(server).row, shown.row);
        EXPECT_EQ(after.at(server).heard, shown.heard);
    }

    // A server that went while its row waited is gone for good when the query ends.
    list.setQuery(QStringLiteral("node-12"));
    std::vector<fernhold::Server> fewer = searchServers(1, 40);
    fewer.erase(fewer.begin() + 4);  // node-5
    QPointer<RowButton> gone = before.at(5).row;
    model.setData(beta.id, loadedData(fewer));
    list.setQuery(QString());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(gone, nullptr);
    EXPECT_EQ(searchedRows(list, {beta.id}).size(), 39u);
    EXPECT_EQ(list.rowOf(beta.id, 5), nullptr);
}

TEST(ServerListSearch, ARowTheQueryLeftOutIsNoRowOfTheList) {
    testing::FakeServerListModel model;
    const Project beta = makeProject("Beta");
    model.setScope({beta});
    model.setData(beta.id, loadedData(searchServers(1, 3)));
    ServerList list;
    list.resize(360, 10);
    list.bind(model);
    list.show();
    list.setQuery(QStringLiteral("node-2"));
    // Set aside, the rows of node-1 and node-3 are no rows the keyboard can be given.
    EXPECT_EQ(list.rowOf(beta.id, 1), nullptr);
    EXPECT_NE(list.rowOf(beta.id, 2), nullptr);
    EXPECT_EQ(list.rowOf(beta.id, 3), nullptr);
    for (QWidget* row : list.findChildren<RowButton*>()) {
        EXPECT_EQ(row->isVisible(), row == list.rowOf(beta.id, 2))
            << row->objectName().toStdString();
    }
}

// A list hidden with its window (the closed panel) makes a first poll's rows while nobody looks; a
// list on a hidden page inside its window (a page the panel left, kept a while for a screen
// reader) reads nothing at all.
TEST(ServerListSearch, AListOnAHiddenPageMakesNoRowsOfAFirstPoll) {
    struct Case {
        const char* what;
        bool pageHidden;
        std::size_t rows;
    };
    for (const Case& c : {Case{"closed with its window", false, 2u},
                          Case{"on a page left, inside its window", true, 0u}}) {
        SCOPED_TRACE(c.what);
        testing::FakeServerListModel model;
        const Project beta = makeProject("Beta");
        model.setScope({beta});
        model.setData(beta.id, ProjectData{});  // the first poll runs
        QWidget window;
        auto* page = new QWidget(&window);
        auto* list = new ServerList(page);
        list->resize(360, 10);
        if (c.pageHidden) {
            page->hide();
        }
        list->bind(model);
        model.setData(beta.id, loadedData(searchServers(1, 2)));
        // A turn of the event loop, after the one the list may have asked for.
        bool turned = false;
        QTimer::singleShot(0, [&turned] { turned = true; });
        ASSERT_TRUE(testing::spinUntil([&turned] { return turned; }));
        ProjectSection* section = list->findChild<ProjectSection*>();
        ASSERT_NE(section, nullptr);
        EXPECT_EQ(section->rows().size(), c.rows);
    }
}

}  // namespace
}  // namespace corvane
