// The settings window from the keyboard: the control the keyboard goes to is always in view on
// its page, and Tab goes through a page in the order it shows, also after rows came, went or
// moved.

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "corvane/settings/ServerAlertsSection.h"
#include "settings/SettingsViewFixture.h"
#include "support/ui/AppearanceGrabs.h"
#include "support/ui/FocusChain.h"
#include "support/ui/FocusPixels.h"
#include "support/ui/ServerFixtures.h"
#include "support/ui/ServerLines.h"
#include "support/ui/Settle.h"

namespace corvane::testing {
namespace {

using ServerAlertMode = fernhold::ServerAlertOverride::Mode;

/// A project's servers, numbered from 11.
std::vector<fernhold::Server> focusServers(int count) {
    std::vector<fernhold::Server> out;
    for (int i = 0; i < count; ++i) {
        out.push_back(makeServer(11 + i, "server-" + std::to_string(i + 1)));
    }
    return out;
}

class SettingsFocusTest : public SettingsViewFixture {
protected:
    /// The settings window, short enough that every page but About scrolls, and active.
    std::unique_ptr<SettingsView> openShort() {
        auto view = makeView();
        view->resize(880, SettingsView::contentMinimumHeight);
        EXPECT_TRUE(waitUntilSettled(*view));
        return view;
    }

    /// The page shown, when it is a scrolling one.
    static QScrollArea* shownPage(SettingsView& view) {
        QWidget* shown = findPart<QStackedWidget>(view, "settingsDetail")->currentWidget();
        auto* page = qobject_cast<QScrollArea*>(shown);
        return page != nullptr ? page : shown->findChild<QScrollArea*>();
    }
};

/// Round each page's whole chain of Tab, from the sidebar and back, forwards with the page
/// scrolled to its end (so that the stop after the sidebar's buttons is out of sight when the
/// keyboard comes to it) and backwards with it at its top: at each stop the control with the
/// keyboard lies in the part of its page that shows, light and dark.
TEST_F(SettingsFocusTest, EveryStopOfEveryPageIsInViewBothWaysWrapIncluded) {
    const QUuid shop = polledProject("Shop", focusServers(4));
    settings.setOverride({ServerAlertMode::custom, {}}, shop, 12);
    auto view = openShort();
    auto* sidebar = findPart<QListWidget>(*view, "sidebar");
    ASSERT_NE(sidebar, nullptr);

    struct Page {
        const char* name;
        SettingsPage page;
    };
    const Page pages[] = {
        {"general", SettingsPage::general()},
        {"alerts", SettingsPage::alerts()},
        {"about", SettingsPage::about()},
        {"project", SettingsPage::project(shop)},
    };
    inLightAndDark([&](Appearance appearance) {
        for (const Page& page : pages) {
            for (const bool backwards : {false, true}) {
                SCOPED_TRACE(std::string(page.name) + (backwards ? " Shift+Tab " : " Tab ") +
                             appearanceName(appearance).toStdString());
                chooseSettingsPage(*view, page.page);
                ASSERT_TRUE(waitUntilSettled(*view));
                QScrollArea* scroller = shownPage(*view);
                ASSERT_NE(scroller, nullptr);
                QScrollBar* bar = scroller->verticalScrollBar();
                if (std::string(page.name) != "about") {
                    EXPECT_GT(bar->maximum(), 0) << "the page does not scroll";
                }
                ASSERT_TRUE(focusActivate(*view));
                sidebar->setFocus(Qt::TabFocusReason);
                bar->setValue(backwards ? 0 : bar->maximum());

                int onPage = 0;
                int stop = 0;
                const std::vector<QWidget*> stops = walkFocusChain(backwards, [&](QWidget* now) {
                    ++stop;
                    if (!scroller->isAncestorOf(now)) {
                        return;
                    }
                    ++onPage;
                    const std::optional<QString> out = outOfView(now);
                    EXPECT_FALSE(out.has_value())
                        << "stop " << stop << ": " << out.value_or(QString()).toStdString();
                    // The first stops on the page, where it had to move, for a look.
                    if (onPage <= 2) {
                        keepGrab(
                            view->grab().toImage(),
                            QStringLiteral("focus-in-view-%1-%2-%3")
                                .arg(QString::fromLatin1(page.name),
                                     backwards ? QStringLiteral("back") : QStringLiteral("forth"))
                                .arg(onPage),
                            appearance);
                    }
                });
                ASSERT_FALSE(stops.empty()) << "the chain never came round";
                EXPECT_EQ(stops.back(), sidebar) << focusChainName(stops.back()).toStdString();
                EXPECT_GT(onPage, 0);
            }
        }
    });
}

/// A page that shows with the keyboard in it shows the control that has it: the General page,
/// left scrolled to its end with the keyboard last on its first control, comes back with the
/// keyboard there when the keyboard was on the Alerts page as the window switched to General.
TEST_F(SettingsFocusTest, APageSwitchShowsTheControlThatTakesTheKeyboard) {
    auto view = openShort();
    chooseSettingsPage(*view, SettingsPage::general());
    ASSERT_TRUE(waitUntilSettled(*view));
    ASSERT_TRUE(focusActivate(*view));
    auto* interval = findPart<QComboBox>(*view, "intervalPicker");
    ASSERT_NE(interval, nullptr);
    interval->setFocus(Qt::TabFocusReason);
    QScrollArea* general = shownPage(*view);
    ASSERT_NE(general, nullptr);
    general->verticalScrollBar()->setValue(general->verticalScrollBar()->maximum());
    ASSERT_TRUE(outOfView(interval).has_value());

    chooseSettingsPage(*view, SettingsPage::alerts());
    ASSERT_TRUE(waitUntilSettled(*view));
    auto* preview = findPart<QComboBox>(*view, "previewPicker");
    ASSERT_NE(preview, nullptr);
    preview->setFocus(Qt::TabFocusReason);

    // Another part asks for the General page, as the tray menu's entry does.
    settings.setRequestedPage(SettingsPage::general());
    ASSERT_TRUE(waitUntilSettled(*view));
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    ASSERT_TRUE(general->isAncestorOf(focus)) << focusChainName(focus).toStdString();
    EXPECT_FALSE(outOfView(focus).has_value())
        << outOfView(focus).value_or(QString()).toStdString();
}

/// The stops of the window's chain of Tab on the page, walked forwards from the sidebar round to
/// it; fails the test when the chain does not come round there.
std::vector<QWidget*> focusPageStops(SettingsView& view, QScrollArea* page,
                                     const std::function<void(QWidget*)>& atEachStop = {}) {
    auto* sidebar = findPart<QListWidget>(view, "sidebar");
    EXPECT_TRUE(focusActivate(view));
    sidebar->setFocus(Qt::TabFocusReason);
    const std::vector<QWidget*> stops = walkFocusChain(false, [&](QWidget* now) {
        if (atEachStop) {
            atEachStop(now);
        }
    });
    EXPECT_FALSE(stops.empty()) << "the chain never came round";
    if (!stops.empty()) {
        EXPECT_EQ(stops.back(), sidebar) << focusChainName(stops.back()).toStdString();
    }
    std::vector<QWidget*> out;
    for (QWidget* stop : stops) {
        if (page->isAncestorOf(stop)) {
            out.push_back(stop);
        }
    }
    return out;
}

/// A project's page after each change of its rows: a server's alerts set to "Custom" by the
/// keyboard (its rules appear under it), a server that came, one that went, servers that moved,
/// the rules that go again, and a project added beside it. After each, Tab goes through the
/// page's controls from top to bottom, and reaches the rows that came where they show.
TEST_F(SettingsFocusTest, TabFollowsThePageAfterItsRowsCameWentOrMoved) {
    const QUuid shop = polledProject("Shop", focusServers(3));
    auto view = openShort();
    chooseSettingsPage(*view, SettingsPage::project(shop));
    ASSERT_TRUE(waitUntilSettled(*view));
    QScrollArea* page = shownPage(*view);
    ASSERT_NE(page, nullptr);
    const auto* alerts = findPart<ServerAlertsSection>(*view, "alertsSection");
    ASSERT_NE(alerts, nullptr);

    struct Change {
        const char* name;
        std::function<void()> make;
        /// A control the chain must pass at its place once the change is done.
        std::function<QWidget*()> passes;
    };
    const auto modePicker = [&view](std::int64_t server) -> QWidget* {
        return inServerLine<QComboBox>(*findPart<ServerAlertsSection>(*view, "alertsSection"),
                                       server, "alertMode");
    };
    const auto firstRule = [&view](std::int64_t server) -> QWidget* {
        const auto editors =
            serverEditors(*findPart<ServerAlertsSection>(*view, "alertsSection"), server);
        if (editors.empty()) {
            return nullptr;
        }
        const QList<QAbstractButton*> buttons = editors.front()->findChildren<QAbstractButton*>();
        return buttons.isEmpty() ? nullptr : buttons.front();
    };
    const Change changes[] = {
        {"as built", [] {}, [&] { return modePicker(13); }},
        {"Custom chosen by the keyboard",
         [&] {
             auto* mode = static_cast<QComboBox*>(modePicker(12));
             ASSERT_NE(mode, nullptr);
             mode->setFocus(Qt::TabFocusReason);
             // Down moves a closed list's choice to the next entry, "Custom".
             QTest::keyClick(mode, Qt::Key_Down);
             ASSERT_EQ(settings.override(shop, 12).mode, ServerAlertMode::custom);
         },
         [&] { return firstRule(12); }},
        {"a server that came",
         [&] {
             std::vector<fernhold::Server> servers = focusServers(3);
             servers.insert(servers.begin() + 1, makeServer(20, "server-new"));
             polled(shop, servers);
         },
         [&] { return modePicker(20); }},
        {"a server that went",
         [&] {
             std::vector<fernhold::Server> servers = focusServers(3);
             servers.erase(servers.begin());
             servers.insert(servers.begin(), makeServer(20, "server-new"));
             polled(shop, servers);
         },
         [&] { return firstRule(12); }},
        {"servers that moved",
         [&] {
             std::vector<fernhold::Server> servers = {makeServer(13, "server-3"),
                                                      makeServer(12, "server-2"),
                                                      makeServer(20, "server-new")};
             polled(shop, servers);
         },
         [&] { return modePicker(20); }},
        {"a project added beside it", [&] { addProject("Blog"); }, [&] { return firstRule(12); }},
        {"the rules that go again",
         [&] {
             auto* mode = static_cast<QComboBox*>(modePicker(12));
             ASSERT_NE(mode, nullptr);
             mode->setFocus(Qt::TabFocusReason);
             QTest::keyClick(mode, Qt::Key_Up);
             ASSERT_EQ(settings.override(shop, 12).mode, ServerAlertMode::global);
         },
         [&] { return modePicker(12); }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        change.make();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(waitUntilSettled(*view));
        ASSERT_EQ(shownPage(*view), page) << "the page was built anew";
        QWidget* passes = change.passes();
        ASSERT_NE(passes, nullptr);
        const std::vector<QWidget*> stops = focusPageStops(*view, page, [&](QWidget* now) {
            // The window as the keyboard comes to the row, light and dark, for a look.
            if (now == passes && !qEnvironmentVariableIsEmpty("CORVANE_GRAB_DIR")) {
                for (Appearance appearance : {Appearance::light, Appearance::dark}) {
                    ScopedAppearance scope(appearance);
                    deliverPosted();
                    keepGrab(view->grab().toImage(),
                             QStringLiteral("tab-order-%1").arg(&change - changes), appearance);
                }
            }
        });
        ASSERT_GT(stops.size(), 10U);
        for (std::size_t i = 1; i < stops.size(); ++i) {
            EXPECT_TRUE(readsAfter(stops[i - 1], stops[i], page->widget()))
                << focusChainName(stops[i]).toStdString() << " follows "
                << focusChainName(stops[i - 1]).toStdString();
        }
        EXPECT_NE(std::ranges::find(stops, passes), stops.end())
            << focusChainName(passes).toStdString();
    }
}

}  // namespace
}  // namespace corvane::testing
