// The application's addresses opened as the user meets them: a server page's SSH and Console in
// the panel and the About page's link in the settings window, over a desktop whose opener
// starts and then fails, and one whose opener opens the address.

#include "corvane/shell/app/CorvaneApp.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "corvane/core/ProjectPoller.h"
#include "corvane/core/SettingsStore.h"
#include "corvane/detail/QuickActions.h"
#include "corvane/detail/ServerDetailView.h"
#include "corvane/kit/LinkOpener.h"
#include "corvane/kit/ListPlaceholders.h"
#include "corvane/settings/AboutPage.h"
#include "corvane/settings/SettingsView.h"
#include "corvane/shell/app/SettingsWindow.h"
#include "corvane/shell/panel/PopoverView.h"
#include "support/core/FakeHetznerClient.h"
#include "support/ui/AppOverFakes.h"
#include "support/ui/AppearanceGrabs.h"
#include "support/ui/PanelOverFakes.h"
#include "support/ui/PanelParts.h"
#include "support/ui/Parts.h"
#include "support/ui/Settle.h"
#include "support/ui/StandInOpener.h"

namespace corvane::testing {
namespace {

struct OpenerApp {
    OpenerApp() : client(std::make_shared<FakeHetznerClient>()) {
        fernhold::Server server = cannedServer(42, "web-1");
        server.publicNet.ipv4 = fernhold::PublicNet::Address{1, "203.0.113.7", false};
        client->setServers({server});
        app = std::make_unique<CorvaneApp>(platformOverFakes(
            [client = client](const QUuid& id, const std::string&, fernhold::TokenAccess access) {
                return std::make_shared<ProjectPoller>(id, access, client, nullptr);
            }));
        project = resultOf(app->store().add("Shop", "token", fernhold::TokenAccess::readOnly));
        app->store().update(project, [](Project& p) {
            p.sshUser = "deploy";
            p.consoleID = "1234567";
        });
        app->launch();
        EXPECT_TRUE(spinUntil([&] {
            ProjectPoller* poller = app->findChild<Monitor*>()->poller(project);
            return poller && poller->data().lastUpdated.has_value();
        }));
    }

    std::shared_ptr<FakeHetznerClient> client;
    std::unique_ptr<CorvaneApp> app;
    QUuid project;
};

/// The server page in the panel: the opener fails a moment after the click and the page says so
/// under its tiles, the panel open; an opener that opens the address leaves nothing.
TEST(CorvaneAppOpenerTest, TheServerPageHearsTheDesktopsOpenerInThePanel) {
    OpenerApp world;
    world.app->statusBar()->show();
    auto* view = qobject_cast<PopoverView*>(world.app->statusBar()->panel().content());
    ASSERT_NE(view, nullptr);
    view->open(world.project, 42);
    auto* page = qobject_cast<ServerDetailView*>(shownPage(*view));
    ASSERT_NE(page, nullptr);
    QuickActions* row = page->findChild<QuickActions*>();
    ASSERT_NE(row, nullptr);
    struct Step {
        const char* what;
        /// The tile clicked, by the name the row gives it.
        const char* tile;
        StandInOpener::Ends ends;
        QString said;   // empty: no note
        QString shown;  // empty: the address the opener was given
    };
    const Step steps[] = {
        {"no terminal", "sshTile", StandInOpener::Ends::refused, LinkOpener::refusedCommandText,
         "ssh deploy@203.0.113.7"},
        {"no browser", "consoleTile", StandInOpener::Ends::refused, LinkOpener::refusedLinkText,
         ""},
        {"a browser", "consoleTile", StandInOpener::Ends::opened, "", ""},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        StandInOpener desktop(step.ends);
        OpenedWatch watch(*row);
        QTest::mouseClick(part<QuickActionTile>(*row, step.tile), Qt::LeftButton);
        const QStringList given = desktop.waitUntilGiven();
        ASSERT_EQ(given.size(), 1);
        if (!step.said.isEmpty()) {
            ASSERT_TRUE(spinUntil([&] { return refusalNoteIn(*row).said == step.said; }));
            EXPECT_EQ(refusalNoteIn(*row).address,
                      step.shown.isEmpty() ? given.front() : step.shown);
            QWidget* panel = world.app->statusBar()->panel().content()->window();
            ASSERT_TRUE(waitUntilSettled(*panel));
            keepGrab(panel->grab().toImage(), QStringLiteral("app-server-page-opener-failed"),
                     Theme::appearance());
        } else {
            ASSERT_TRUE(watch.waitUntilOpened());
            EXPECT_FALSE(refusalNoteIn(*row).shown);
        }
        EXPECT_TRUE(world.app->statusBar()->panelVisible());
        EXPECT_EQ(shownPage(*view), page);
    }
}

/// Whether `widget` lies whole inside `area`'s view.
bool liesInViewOf(const QWidget& widget, const QScrollArea& area) {
    const QRect rect(widget.mapTo(area.viewport(), QPoint(0, 0)), widget.size());
    return area.viewport()->rect().contains(rect);
}

/// "All Projects" with a long list above the empty project at its bottom: the user scrolls down
/// and clicks "Open Hetzner Console", the desktop refuses, and its note, which comes below what
/// the view shows, is brought into view with room of its own: nothing overlaps it or is cut.
TEST(CorvaneAppOpenerTest, ARefusalUnderTheLastProjectComesIntoViewWithRoomOfItsOwn) {
    std::vector<fernhold::Server> many;
    for (std::int64_t id = 10; id < 30; ++id) {
        many.push_back(cannedServer(id, "app-" + std::to_string(id)));
    }
    PanelOverFakes world(many);
    world.post(PanelRoute{PanelRoute::Servers{}});
    QScrollArea* scroll = panelScroll(*world.view);
    ASSERT_NE(scroll, nullptr);
    ASSERT_GT(scroll->verticalScrollBar()->maximum(), 0) << "the list must scroll";
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    auto* link = shownPart<QLabel>(*world.view, QStringLiteral("emptyLink"));
    ASSERT_NE(link, nullptr);
    ASSERT_TRUE(liesInViewOf(*link, *scroll));

    StandInOpener desktop(StandInOpener::Ends::refused);
    QTest::mouseClick(link, Qt::LeftButton, {}, link->rect().center());
    EXPECT_EQ(desktop.waitUntilGiven(), QStringList{consoleProjectsAddress().toString()});
    auto* line = qobject_cast<QWidget*>(link->parent());
    ASSERT_NE(line, nullptr);
    ASSERT_TRUE(waitForRefusalIn(*line));
    auto* note = part<QWidget>(*line, "linkFailure");
    ASSERT_TRUE(spinUntil([&] { return liesInViewOf(*note, *scroll); }))
        << "the note stays below the view";
    world.settle();
    EXPECT_TRUE(liesInViewOf(*note, *scroll));
    EXPECT_TRUE(liesInViewOf(*link, *scroll)) << "the link the note is about went out of view";

    // Room of its own: the line holds the note whole, each of its lines at the height its text
    // takes at its width, under the link; the section and the list hold the line whole.
    const auto bottomIn = [](const QWidget& widget, const QWidget& ancestor) {
        return widget.mapTo(&ancestor, QPoint(0, widget.height())).y();
    };
    const auto topIn = [](const QWidget& widget, const QWidget& ancestor) {
        return widget.mapTo(&ancestor, QPoint(0, 0)).y();
    };
    EXPECT_GE(topIn(*note, *line), bottomIn(*link, *line));
    EXPECT_LE(bottomIn(*note, *line), line->height());
    for (const char* name : {"linkFailureText", "linkAddress"}) {
        auto* label = part<QLabel>(*note, name);
        EXPECT_GE(label->height(), label->heightForWidth(label->width())) << name << " is cut";
        EXPECT_LE(bottomIn(*label, *note), note->height()) << name;
    }
    for (QWidget* at = line; at->parentWidget() != nullptr && at != scroll->widget();
         at = at->parentWidget()) {
        EXPECT_LE(at->geometry().bottom(), at->parentWidget()->height() - 1)
            << at->metaObject()->className() << " runs past its parent";
    }
    keepGrab(world.panel().grab().toImage(), QStringLiteral("app-empty-project-opener-failed"),
             Theme::appearance());
}

/// The About page in the settings window: a link its opener fails shows the address under the
/// links, a moment later.
TEST(CorvaneAppOpenerTest, TheAboutPageHearsTheDesktopsOpener) {
    OpenerApp world;
    world.app->settings().setRequestedPage(SettingsPage::about());
    world.app->actions().showSettings();
    ASSERT_NE(world.app->settingsWindow()->window(), nullptr);
    auto* settings = world.app->settingsWindow()->window()->findChild<SettingsView*>();
    ASSERT_NE(settings, nullptr);
    auto* about = findPart<AboutPage>(*settings, "aboutPage");
    ASSERT_NE(about, nullptr);
    const QList<QPushButton*> links = about->findChildren<QPushButton*>("aboutLink");
    ASSERT_FALSE(links.isEmpty());
    StandInOpener desktop(StandInOpener::Ends::refused);
    links.front()->click();
    const QStringList given = desktop.waitUntilGiven();
    ASSERT_EQ(given.size(), 1);
    ASSERT_TRUE(waitForRefusalIn(*about));
    EXPECT_EQ(refusalNoteIn(*about).said, LinkOpener::refusedLinkText);
    EXPECT_EQ(QUrl(refusalNoteIn(*about).address).toString(QUrl::FullyEncoded), given.front());
    EXPECT_TRUE(world.app->settingsWindow()->window()->isVisible());
}

}  // namespace
}  // namespace corvane::testing
