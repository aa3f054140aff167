// The panel by keyboard, as the user meets it: Tab walks the controls a mouse user clicks on the
// list, a server page and a container page; each stop draws its focus and lies in view, and the
// keys that press a control do what a click does.

#include "corvane/shell/app/CorvaneApp.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QImage>
#include <QMetaEnum>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "corvane/core/Monitor.h"
#include "corvane/core/SettingsStore.h"
#include "corvane/detail/ServerDetailView.h"
#include "corvane/kit/FocusRing.h"
#include "corvane/kit/FollowFocus.h"
#include "corvane/kit/RowButtonStyle.h"
#include "corvane/shell/panel/PopoverView.h"
#include "corvane/shell/servers/ServerList.h"
#include "corvane/shell/servers/ServerRowNames.h"
#include "support/ui/AppearanceGrabs.h"
#include "support/ui/Heard.h"
#include "support/ui/PanelOverFakes.h"
#include "support/ui/PanelParts.h"
#include "support/ui/Parts.h"
#include "support/ui/Settle.h"

namespace corvane {
namespace {

using namespace corvane::testing;

/// The panel over stand-ins, "Shop" with `more` servers beyond its two ("app-0" numbered 10,
/// "app-1" numbered 11...), more than the panel shows at once.
class KeysApp final : public PanelOverFakes {
public:
    explicit KeysApp(int more = 16) : PanelOverFakes(moreServers(more)) {}

    /// A key pressed where the keyboard is.
    void press(Qt::Key key) {
        QWidget* target = QApplication::focusWidget();
        QTest::keyClick(target != nullptr ? target : view, key);
        settle();
    }

private:
    static std::vector<fernhold::Server> moreServers(int more) {
        std::vector<fernhold::Server> servers;
        for (int i = 0; i < more; ++i) {
            servers.push_back(cannedServer(10 + i, "app-" + std::to_string(i)));
        }
        return servers;
    }
};

/// What a widget is, for a failure's message.
std::string keysDescribed(const QWidget* widget) {
    if (widget == nullptr) {
        return "nothing";
    }
    std::string out = widget->metaObject()->className();
    if (!widget->objectName().isEmpty()) {
        out += " \"" + widget->objectName().toStdString() + "\"";
    }
    for (const QWidget* up = widget->parentWidget(); up != nullptr; up = up->parentWidget()) {
        if (!up->objectName().isEmpty()) {
            out += " in \"" + up->objectName().toStdString() + "\"";
            break;
        }
    }
    return out;
}

/// The scroll areas between the widget and the panel, innermost first.
std::vector<QAbstractScrollArea*> scrollAreasAround(const QWidget& widget, const QWidget& panel) {
    std::vector<QAbstractScrollArea*> out;
    for (QWidget* up = widget.parentWidget(); up != nullptr && up != &panel;
         up = up->parentWidget()) {
        if (auto* area = qobject_cast<QAbstractScrollArea*>(up)) {
            if (area->viewport()->isAncestorOf(&widget)) {
                out.push_back(area);
            }
        }
    }
    return out;
}

/// Whether the whole widget can be seen: inside the panel and inside each scroll area's view.
bool liesInView(const QWidget& widget, const QWidget& panel) {
    if (!widget.isVisible()) {
        return false;
    }
    if (!panel.rect().contains(QRect(widget.mapTo(&panel, QPoint()), widget.size()))) {
        return false;
    }
    for (const QAbstractScrollArea* area : scrollAreasAround(widget, panel)) {
        if (!area->viewport()->rect().contains(
                QRect(widget.mapTo(area->viewport(), QPoint()), widget.size()))) {
            return false;
        }
    }
    return true;
}

/// How far past a stop the list may move to show it: room for its focus ring.
constexpr int stopMargin = followfocus::FocusWatch::margin;

/// Walks the panel's focus chain with Tab from where the keyboard is until it comes round to the
/// first stop again. At each stop the focused widget takes Tab focus by its policy, lies in view
/// and not above the stop before (the footer comes last),
/// and the list moved no further than it takes to show it; it draws
/// otherwise than it does once the keyboard went on. Keeps a picture of the panel at each stop.
/// Gives the stops in order.
std::vector<QPointer<QWidget>> walkFocusChain(KeysApp& world, const QString& name,
                                              Appearance appearance) {
    QWidget& panel = world.panel();
    QScrollArea* scroll = panelScroll(*world.view);
    EXPECT_NE(scroll, nullptr);
    if (scroll == nullptr) {
        return {};
    }
    std::vector<QPointer<QWidget>> stops;
    std::vector<QImage> focusedLooks;
    auto compareWithUnfocused = [&](std::size_t index) {
        QWidget* stop = stops[index];
        if (stop == nullptr) {
            ADD_FAILURE() << name.toStdString() << " stop " << index + 1 << " went away";
            return;
        }
        EXPECT_NE(stop->grab().toImage(), focusedLooks[index])
            << name.toStdString() << " stop " << index + 1 << ", " << keysDescribed(stop)
            << ", draws the same with and without the keyboard";
    };
    for (int press = 0; press < 80; ++press) {
        const int before = scroll->verticalScrollBar()->value();
        world.press(Qt::Key_Tab);
        QWidget* at = QApplication::focusWidget();
        if (at == nullptr) {
            ADD_FAILURE() << name.toStdString() << ": Tab left no widget with the keyboard";
            break;
        }
        if (!stops.empty()) {
            compareWithUnfocused(stops.size() - 1);
        }
        if (!stops.empty() && at == stops.front()) {
            return stops;
        }
        const std::string where = name.toStdString() + " stop " + std::to_string(stops.size() + 1) +
                                  ", " + keysDescribed(at);
        EXPECT_TRUE(at->focusPolicy() & Qt::TabFocus) << where << " is no Tab stop";
        EXPECT_TRUE(stops.empty() || at != stops.back()) << where << " took Tab twice";
        EXPECT_TRUE(liesInView(*at, panel)) << where << " lies out of view";
        // Tab reads the page: a stop never lies above the line of the one before.
        if (!stops.empty() && stops.back() && scroll->widget()->isAncestorOf(stops.back()) &&
            scroll->widget()->isAncestorOf(at)) {
            const int previousTop = stops.back()->mapTo(scroll->widget(), QPoint()).y();
            const int middle = at->mapTo(scroll->widget(), QPoint()).y() + at->height() / 2;
            EXPECT_GE(middle, previousTop)
                << where << " lies above " << keysDescribed(stops.back());
        }
        // The list moves no further than it takes to show the stop with a margin.
        int needed = 0;
        if (scroll->widget()->isAncestorOf(at)) {
            const int top = at->mapTo(scroll->widget(), QPoint()).y();
            const int bottom = top + at->height();
            const int seen = scroll->viewport()->height();
            needed = top < before ? before - top : std::max(0, bottom - (before + seen));
        }
        EXPECT_LE(std::abs(scroll->verticalScrollBar()->value() - before), needed + stopMargin)
            << where << " moved the list by " << scroll->verticalScrollBar()->value() - before;
        keepGrab(panel.grab().toImage(),
                 QStringLiteral("panel-keys-%1-%2")
                     .arg(name)
                     .arg(stops.size() + 1, 2, 10, QLatin1Char('0')),
                 appearance);
        stops.emplace_back(at);
        focusedLooks.push_back(at->grab().toImage());
    }
    ADD_FAILURE() << name.toStdString() << ": Tab did not come round in 80 presses";
    return stops;
}

bool hasStopNamed(const std::vector<QPointer<QWidget>>& stops, const QString& name) {
    return std::any_of(stops.begin(), stops.end(), [&](const QPointer<QWidget>& stop) {
        return stop && stop->objectName() == name;
    });
}

TEST(PanelKeyboardTest, TabWalksTheListAServerPageAndAContainerPage) {
    KeysApp world;
    inLightAndDark([&](Appearance appearance) {
        // The list.
        world.post(PanelRoute{PanelRoute::Servers{}});
        std::vector<QPointer<QWidget>> stops = walkFocusChain(world, "list", appearance);
        for (const char* name :
             {"switcher", "refreshButton", "projectHeader", "settingsButton", "quitButton"}) {
            EXPECT_TRUE(hasStopNamed(stops, QString::fromLatin1(name))) << name;
        }
        EXPECT_TRUE(hasStopNamed(stops, serverrownames::rowName(KeysApp::stopped)));
        EXPECT_TRUE(hasStopNamed(stops, serverrownames::rowName(25))) << "the last row";
        // Shift+Tab from the first stop wraps to the last, the footer's Quit, past the list...
        ASSERT_GE(stops.size(), 3u);
        ASSERT_EQ(QApplication::focusWidget(), stops.front());
        world.press(Qt::Key_Backtab);
        EXPECT_EQ(QApplication::focusWidget(), stops.back());
        EXPECT_EQ(stops.back()->objectName(), "quitButton");
        // ...and goes on up through Settings to the list's last stop, which the list shows.
        world.press(Qt::Key_Backtab);
        world.press(Qt::Key_Backtab);
        EXPECT_EQ(QApplication::focusWidget(), stops[stops.size() - 3]);
        EXPECT_TRUE(liesInView(*QApplication::focusWidget(), world.panel()));

        // The server page with its agent, on the overview and on the Docker tab.
        world.post(PanelRoute{PanelRoute::Server{world.project, KeysApp::stopped}});
        stops = walkFocusChain(world, "server", appearance);
        world.post(
            PanelRoute{PanelRoute::ServerTab{world.project, KeysApp::stopped, ServerTab::docker}});
        stops = walkFocusChain(world, "docker", appearance);

        // A container page.
        world.post(
            PanelRoute{PanelRoute::Container{world.project, KeysApp::stopped, world.container}});
        ASSERT_EQ(shownPage(*world.view)->objectName(), "containerPage");
        stops = walkFocusChain(world, "container", appearance);

        // The agent setup page of a server without agent: the way back and the copy buttons too.
        world.post(PanelRoute{PanelRoute::Agent{world.project, 1}});
        stops = walkFocusChain(world, "agent", appearance);
        EXPECT_TRUE(hasStopNamed(stops, QStringLiteral("backButton")));
        EXPECT_TRUE(hasStopNamed(stops, QStringLiteral("copyButton")));
    });
}

/// Presses Tab until the keyboard is on the shown widget of that name; false when Tab came round
/// without reaching it.
bool tabTo(KeysApp& world, const QString& name) {
    for (int press = 0; press < 80; ++press) {
        world.press(Qt::Key_Tab);
        const QWidget* at = QApplication::focusWidget();
        if (at != nullptr && at->objectName() == name) {
            return true;
        }
    }
    return false;
}

TEST(PanelKeyboardTest, ReturnAndSpaceDoWhatAClickDoes) {
    struct Case {
        const char* what;
        PanelRoute from;
        QString control;
        Qt::Key key;
        std::function<bool(KeysApp&)> done;
    };
    const auto showsServerPage = [](KeysApp& world) {
        return world.view->page() == PanelPage::detail && world.view->state().detail &&
               world.view->state().detail->server == KeysApp::stopped &&
               !world.view->state().detail->container;
    };
    const std::vector<Case> cases{
        {"Return on a server row opens its page", PanelRoute{PanelRoute::Servers{}},
         serverrownames::rowName(KeysApp::stopped), Qt::Key_Return, showsServerPage},
        {"Return on an alert opens its server's page", PanelRoute{PanelRoute::Servers{}},
         QStringLiteral("alertText"), Qt::Key_Return, showsServerPage},
        {"Space on a section header folds the section", PanelRoute{PanelRoute::Servers{}},
         QStringLiteral("projectHeader"), Qt::Key_Space,
         [](KeysApp& world) {
             const QWidget* row = shownPart<QWidget>(*world.view, serverrownames::rowName(1));
             return row == nullptr || !row->isVisible();
         }},
        {"Space on the back button goes back to the list", PanelRoute{PanelRoute::Server{}},
         QStringLiteral("backButton"), Qt::Key_Space,
         [](KeysApp& world) { return world.view->page() == PanelPage::list; }},
        {"Return on a container row opens the container's page",
         PanelRoute{PanelRoute::ServerTab{}}, QString(), Qt::Key_Return,
         [](KeysApp& world) {
             const QWidget* page = shownPage(*world.view);
             return page != nullptr && page->objectName() == "containerPage";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KeysApp world;
        PanelRoute from = c.from;
        if (auto* server = std::get_if<PanelRoute::Server>(&from.route)) {
            *server = PanelRoute::Server{world.project, KeysApp::stopped};
        } else if (auto* tab = std::get_if<PanelRoute::ServerTab>(&from.route)) {
            *tab = PanelRoute::ServerTab{world.project, KeysApp::stopped, ServerTab::docker};
        }
        world.post(from);
        // A container row is named by what it shows, its container's name first.
        const QString control = c.control.isEmpty() ? world.container : c.control;
        if (c.control.isEmpty()) {
            bool reached = false;
            for (int press = 0; press < 80 && !reached; ++press) {
                world.press(Qt::Key_Tab);
                const QWidget* at = QApplication::focusWidget();
                reached = at != nullptr &&
                          at->accessibleName().startsWith(control + QStringLiteral(", "));
            }
            ASSERT_TRUE(reached) << "Tab never reached the row of " << control.toStdString();
        } else {
            ASSERT_TRUE(tabTo(world, control)) << "Tab never reached " << control.toStdString();
        }
        EXPECT_FALSE(c.done(world));
        world.press(c.key);
        EXPECT_TRUE(spinUntil([&] { return c.done(world); }));
    }
}

/// The row of that project's server in the list shown; null when the list shows none.
QWidget* listRowOf(KeysApp& world, const QUuid& project, std::int64_t server) {
    QWidget* page = shownPage(*world.view);
    auto* list = page != nullptr ? page->findChild<ServerList*>() : nullptr;
    return list != nullptr ? list->rowOf(project, server) : nullptr;
}

/// Back from a server's page by keys lands on that server's row: in view, heard as the row, whether
/// the row showed as the list was built or waited hidden far below the view, in either form of the
/// rows, and in the right project where two hold that server number.
TEST(PanelKeyboardTest, BackFromAServerPageLandsOnItsRow) {
    struct Case {
        const char* what;
        int more;  // servers of "Shop" beyond web-1 and db-1
        bool compact;
        bool inBlog;  // the server is Blog's, which serves numbers that Shop's servers have too
        std::int64_t server;
        const char* name;
        bool far;  // the row waits hidden while the list shows its top
    };
    const std::vector<Case> cases{
        {"a row near the top, compact", 16, true, false, 11, "app-1", false},
        {"the 40th row of 62, detailed", 60, false, false, 48, "app-38", true},
        {"the 40th row of 62, compact", 60, true, false, 48, "app-38", true},
        {"the 180th row of 202, made after the list's first rows, compact", 200, true, false, 188,
         "app-178", true},
        {"All Projects, the server of Blog that has the number of one of Shop's", 16, false, true,
         10, "blog-0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KeysApp world(c.more);
        world.app->settings().modify([&c](AppSettings& s) { s.compactList = c.compact; });
        if (c.inBlog) {
            world.emptyClient->setServers({cannedServer(10, "blog-0"), cannedServer(11, "blog-1")});
            world.app->findChild<Monitor*>()->refreshNow();
            world.settle();
        }
        const QUuid project = c.inBlog ? world.blog : world.project;
        world.post(PanelRoute{PanelRoute::Servers{}});
        const QWidget* before = listRowOf(world, project, c.server);
        ASSERT_NE(before, nullptr);
        ASSERT_EQ(before->isHidden(), c.far) << "the row waits hidden only when far from the view";

        world.post(PanelRoute{PanelRoute::Server{project, c.server}});
        ASSERT_TRUE(tabTo(world, QStringLiteral("backButton")));
        // Straight to the row: the panel's root, which a screen reader reads whole, never takes
        // the keyboard on the way.
        std::vector<QPointer<QWidget>> tookKeyboard;
        const QMetaObject::Connection watch =
            QObject::connect(qApp, &QApplication::focusChanged,
                             [&](QWidget*, QWidget* now) { tookKeyboard.emplace_back(now); });
        world.press(Qt::Key_Return);
        QObject::disconnect(watch);
        ASSERT_EQ(world.view->page(), PanelPage::list);
        QWidget* row = listRowOf(world, project, c.server);
        ASSERT_NE(row, nullptr);
        QWidget* focus = QApplication::focusWidget();
        EXPECT_EQ(focus, row) << keysDescribed(focus);
        EXPECT_TRUE(liesInView(*row, world.panel()));
        EXPECT_TRUE(heard(row).name.contains(QStringLiteral(", %1, ").arg(c.name)))
            << heard(row).name.toStdString();
        EXPECT_TRUE(std::none_of(tookKeyboard.begin(), tookKeyboard.end(),
                                 [&](const QPointer<QWidget>& w) { return w == world.view; }));
    }
}

/// Back lands on the 180th row of 202 before the rows after it are made (they come with the next
/// turns of the event loop): Tab pressed at once goes on to the next row of the section, not past
/// the rows still to come to the next project's header.
TEST(PanelKeyboardTest, TabFromTheLastRowMadeSoFarGoesOnToTheNextRow) {
    KeysApp world(200);
    world.app->settings().modify([](AppSettings& s) { s.compactList = true; });
    world.post(PanelRoute{PanelRoute::Server{world.project, 188}});
    ASSERT_TRUE(tabTo(world, QStringLiteral("backButton")));
    // No turn of the event loop from here on: the keys come as fast as the page is built.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_EQ(world.view->page(), PanelPage::list);
    QWidget* landed = QApplication::focusWidget();
    ASSERT_NE(landed, nullptr);
    ASSERT_EQ(landed->objectName(), serverrownames::rowName(188)) << keysDescribed(landed);
    ASSERT_EQ(world.view->findChild<QWidget*>(serverrownames::rowName(189)), nullptr)
        << "the next row was made with the landing: nothing is left to test";
    QTest::keyClick(landed, Qt::Key_Tab);
    const QWidget* next = QApplication::focusWidget();
    EXPECT_EQ(next != nullptr ? next->objectName() : QString(), serverrownames::rowName(189))
        << keysDescribed(next);
    world.settle();
}

/// Where the list shown has no row of the server (the search leaves it out), Back gives the
/// keyboard to the list page itself, named after the list.
TEST(PanelKeyboardTest, BackToAListWithoutTheServersRowGivesTheKeyboardToThePanel) {
    KeysApp world;
    world.post(PanelRoute{PanelRoute::Servers{}});
    QTest::keyClicks(world.view, QStringLiteral("app"));
    world.settle();
    ASSERT_EQ(world.view->state().query, QStringLiteral("app"));
    world.post(PanelRoute{PanelRoute::Server{world.project, KeysApp::stopped}});
    ASSERT_TRUE(tabTo(world, QStringLiteral("backButton")));
    world.press(Qt::Key_Return);
    ASSERT_EQ(world.view->page(), PanelPage::list);
    EXPECT_EQ(listRowOf(world, world.project, KeysApp::stopped), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), shownPage(*world.view))
        << keysDescribed(QApplication::focusWidget());
    EXPECT_EQ(heard(QApplication::focusWidget()).name, QStringLiteral("Servers of All Projects"));
}

/// The Servers|Costs control by arrows: each arrow changes the page under it, and the keyboard
/// stays on the control, ringed, so that the next arrow and the next Tab go on from there.
TEST(PanelKeyboardTest, TheTabsKeepTheKeyboardWhileTheirArrowsChangeThePage) {
    KeysApp world;
    world.post(PanelRoute{PanelRoute::Servers{}});
    ASSERT_TRUE(tabTo(world, PopoverView::tabsName));
    const auto onTabs = [&](PanelTab tab) {
        const QWidget* at = QApplication::focusWidget();
        return world.view->state().tab == tab && at != nullptr &&
               at->objectName() == PopoverView::tabsName && at->isVisible() && focusring::shown(at);
    };
    struct Step {
        Qt::Key key;
        PanelTab lands;
    };
    for (const Step& step :
         {Step{Qt::Key_Right, PanelTab::costs}, Step{Qt::Key_Right, PanelTab::costs},
          Step{Qt::Key_Left, PanelTab::servers}, Step{Qt::Key_Right, PanelTab::costs}}) {
        SCOPED_TRACE(QMetaEnum::fromType<Qt::Key>().valueToKey(step.key));
        world.press(step.key);
        EXPECT_TRUE(onTabs(step.lands)) << keysDescribed(QApplication::focusWidget());
    }
    keepGrab(world.panel().grab().toImage(), QStringLiteral("panel-tabs-by-arrows-costs"),
             Appearance::light);
    // The next Tab goes on below the control, not from the panel's first stop.
    QWidget* tabs = QApplication::focusWidget();
    world.press(Qt::Key_Tab);
    QWidget* next = QApplication::focusWidget();
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next->objectName(), "switcher") << keysDescribed(next);
    EXPECT_GT(next->mapTo(&world.panel(), QPoint()).y(), tabs->mapTo(&world.panel(), QPoint()).y())
        << keysDescribed(next);
    // And back: Shift+Tab returns to the control, whose Left goes back to Servers.
    world.press(Qt::Key_Backtab);
    world.press(Qt::Key_Left);
    EXPECT_TRUE(onTabs(PanelTab::servers)) << keysDescribed(QApplication::focusWidget());
    keepGrab(world.panel().grab().toImage(), QStringLiteral("panel-tabs-by-arrows-servers"),
             Appearance::light);
}

/// The footer's buttons take Return, keypad Enter and Space alike.
TEST(PanelKeyboardTest, TheFootersSettingsTakesEachKey) {
    KeysApp world;
    int shown = 0;
    world.app->actions().setShowSettings([&shown] { ++shown; });
    struct Key {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    for (const Key& key :
         {Key{Qt::Key_Return, Qt::NoModifier}, Key{Qt::Key_Enter, Qt::KeypadModifier},
          Key{Qt::Key_Space, Qt::NoModifier}}) {
        SCOPED_TRACE(QMetaEnum::fromType<Qt::Key>().valueToKey(key.key));
        world.post(PanelRoute{PanelRoute::Servers{}});
        ASSERT_TRUE(tabTo(world, QStringLiteral("settingsButton")));
        const int before = shown;
        QTest::keyClick(QApplication::focusWidget(), key.key, key.modifiers);
        EXPECT_TRUE(spinUntil([&] { return shown == before + 1; }));
    }
}

}  // namespace
}  // namespace corvane
