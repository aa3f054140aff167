// The onboarding sheet as the panel's page: the real panel hosts it through its page factory.

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include <gtest/gtest.h>

#include "corvane/CorvaneConfig.h"
#include "corvane/kit/ListPlaceholders.h"
#include "corvane/kit/SegmentedControl.h"
#include "corvane/settings/OnboardingView.h"
#include "corvane/shell/panel/PanelFooter.h"
#include "corvane/shell/panel/PanelHeader.h"
#include "corvane/shell/panel/PopoverView.h"
#include "corvane/shell/panel/SearchBar.h"
#include "settings/TokenSheetCases.h"
#include "support/Gate.h"
#include "support/core/TokenChecks.h"
#include "support/ui/AppearanceGrabs.h"
#include "support/ui/FocusChain.h"
#include "support/ui/HeardChain.h"
#include "support/ui/PanelFixture.h"
#include "support/ui/PanelParts.h"
#include "support/ui/PanelStandIns.h"
#include "support/ui/Parts.h"
#include "support/ui/Settle.h"
#include "support/ui/StandInDesktop.h"
#include "support/ui/StandInOpener.h"
#include "support/ui/StoreSettingsModel.h"

namespace corvane::testing {
namespace {

using fernhold::testing::FakeTransport;

class OnboardingPanelTest : public ::testing::Test {
protected:
    PopoverView& open() {
        PanelPages pages;
        pages.onboarding = [this](bool canCancel, std::function<void(bool)> done) {
            return new OnboardingView(checker, addingTo(world.store), desktop.opener(), canCancel,
                                      std::move(done));
        };
        view = new PopoverView(world.model, world.actions, withStandIns(std::move(pages)),
                               world.clock, &window);
        window.setLayout(new QVBoxLayout);
        window.layout()->setContentsMargins(0, 0, 0, 0);
        window.layout()->addWidget(view);
        window.show();
        waitUntilSettled(window);
        return *view;
    }
    OnboardingView* sheet() const { return qobject_cast<OnboardingView*>(shownPage(*view)); }
    void accept() {
        transport->enqueue(sheetServerList());
        transport->enqueue(sheetReply(403, "forbidden"));
    }
    void submit(const QString& name) {
        findPart<QLineEdit>(*sheet(), "nameField")->setText(name);
        findPart<QLineEdit>(*sheet(), "tokenField")->setText(QStringLiteral("token"));
        findPart<QPushButton>(*sheet(), "submitButton")->click();
    }

    PanelWorld world;
    std::shared_ptr<FakeTransport> transport = std::make_shared<FakeTransport>();
    CheckToken checker = checkingThrough([this] { return transport; });
    QWidget window;
    PopoverView* view = nullptr;
    /// Where the page's links open.
    StandInDesktop desktop;
};

TEST_F(OnboardingPanelTest, TheFirstProjectIsAddedWithoutAWayOut) {
    open();
    ASSERT_EQ(view->page(), PanelPage::onboarding);
    ASSERT_NE(sheet(), nullptr);
    EXPECT_EQ(sheet()->cancelButton(), nullptr);
    EXPECT_FALSE(panelFooter(*view)->isVisible());

    accept();
    submit(QStringLiteral("Shop"));
    // Adding the project swaps the page for the list.
    ASSERT_TRUE(spinUntil([&] { return view->page() == PanelPage::list; }));
    ASSERT_EQ(world.store.projects().size(), 1u);
    EXPECT_EQ(world.store.projects().front().name, "Shop");
    EXPECT_FALSE(view->state().adding);
}

/// The panel's page over a desktop without a browser: the page says so under its links and the
/// panel stays on it; over one with a browser the note goes.
TEST_F(OnboardingPanelTest, ARefusedLinkLeavesThePanelOnThePageWithTheAddress) {
    open();
    ASSERT_EQ(view->page(), PanelPage::onboarding);
    for (bool accepts : {false, true}) {
        SCOPED_TRACE(accepts ? "a browser" : "no browser");
        desktop.opens = accepts;
        desktop.asked.clear();
        findPart<QAbstractButton>(*sheet(), "consoleLink")->click();
        EXPECT_EQ(desktop.asked, std::vector<QUrl>{consoleProjectsAddress()});
        EXPECT_EQ(view->page(), PanelPage::onboarding);
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(findPart<QWidget>(*sheet(), "linkFailure")->isVisible(), !accepts);
        if (!accepts) {
            EXPECT_EQ(findPart<QLabel>(*sheet(), "linkAddress")->text(),
                      consoleProjectsAddress().toString());
        }
    }
}

/// Through the desktop's own opener: a failure a moment after the click is said under the
/// links with the address, and the panel stays on the page; a success says nothing.
TEST_F(OnboardingPanelTest, TheDesktopsOpenerIsHeardWhenItEnds) {
    desktop.ownOpener = true;
    open();
    ASSERT_EQ(view->page(), PanelPage::onboarding);
    const QString docs = QString::fromUtf8(config::tokenDocsUrl);
    const DesktopLinkStep steps[] = {
        {"the guide fails", "docsLink", StandInOpener::Ends::refused, docs},
        {"the console opens", "consoleLink", StandInOpener::Ends::opened,
         consoleProjectsAddress().toString()},
        {"the console fails", "consoleLink", StandInOpener::Ends::refused,
         consoleProjectsAddress().toString()},
    };
    for (const DesktopLinkStep& step : steps) {
        SCOPED_TRACE(step.what);
        ASSERT_NO_FATAL_FAILURE(expectLinkThroughDesktop(*sheet(), step));
        EXPECT_EQ(view->page(), PanelPage::onboarding);
        EXPECT_TRUE(window.isVisible());
    }
}

TEST_F(OnboardingPanelTest, WithAProjectAddingCanBeCancelledOrFinished) {
    world.setProjects({project("Shop")});
    open();
    ASSERT_EQ(view->page(), PanelPage::list);

    Q_EMIT panelFooter(*view)->addProjectRequested();
    ASSERT_EQ(view->page(), PanelPage::onboarding);
    ASSERT_NE(sheet()->cancelButton(), nullptr);
    sheet()->cancelButton()->click();
    waitUntilSettled(window);
    EXPECT_EQ(view->page(), PanelPage::list);
    EXPECT_FALSE(view->state().adding);
    EXPECT_EQ(world.store.projects().size(), 1u);

    Q_EMIT panelFooter(*view)->addProjectRequested();
    ASSERT_EQ(view->page(), PanelPage::onboarding);
    accept();
    submit(QStringLiteral("Blog"));
    ASSERT_TRUE(spinUntil([&] { return view->page() == PanelPage::list; }));
    ASSERT_EQ(world.store.projects().size(), 2u);
    EXPECT_EQ(world.store.selected()->name, "Blog");
    EXPECT_FALSE(view->state().adding);
}

/// However the page comes up (the first start, Ctrl+N over the list, the panel opened again on
/// it), typing goes into "Project name" at once; with a project to go back to, Escape cancels
/// the page.
TEST_F(OnboardingPanelTest, TheFirstFieldHasTheKeyboardWhenThePageShows) {
    open();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, testing::patienceMs));
    const struct {
        const char* name;
        std::function<void()> bringUp;
    } ways[] = {
        {"first start", [] {}},
        {"Ctrl+N",
         [&] {
             world.setProjects({project("Shop")});
             waitUntilSettled(window);
             ASSERT_EQ(view->page(), PanelPage::list);
             QTest::keyClick(&window, Qt::Key_N, Qt::ControlModifier);
             waitUntilSettled(window);
         }},
        {"opened again",
         [&] {
             QTest::keyClick(&window, Qt::Key_N, Qt::ControlModifier);
             window.hide();
             deliverPosted();
             window.show();
             // The offscreen platform does not activate a window shown again by itself.
             QApplication::setActiveWindow(&window);
             ASSERT_TRUE(QTest::qWaitForWindowActive(&window, testing::patienceMs));
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        way.bringUp();
        ASSERT_EQ(view->page(), PanelPage::onboarding);
        ASSERT_NE(sheet(), nullptr);
        EXPECT_EQ(QApplication::focusWidget(), findPart<QLineEdit>(*sheet(), "nameField"));
        findPart<QLineEdit>(*sheet(), "nameField")->clear();
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Blog"));
        EXPECT_EQ(findPart<QLineEdit>(*sheet(), "nameField")->text(), QStringLiteral("Blog"));
        if (sheet()->cancelButton() != nullptr) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            waitUntilSettled(window);
            EXPECT_EQ(view->page(), PanelPage::list);
        }
    }
}

/// On a screen too short for the whole sheet the panel scrolls it: round its chain of Tab both
/// ways from "Project name", with the page scrolled to its top and to its end, each control the
/// keyboard goes to shows whole in the panel, the wrap included, light and dark.
TEST_F(OnboardingPanelTest, EveryStopOfTheSheetIsInViewOnAShortScreen) {
    double reported = 0;
    world.actions.setResize([&](double h) { reported = h; });
    world.actions.setScreenHeight(360);
    open();
    window.resize(PopoverView::width, static_cast<int>(reported));
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, testing::patienceMs));
    ASSERT_TRUE(waitUntilSettled(window));
    ASSERT_NE(sheet(), nullptr);
    auto* scroller = part<QScrollArea>(*view, PopoverView::scrollName);
    ASSERT_NE(scroller, nullptr);
    QScrollBar* bar = scroller->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the sheet fits the panel";
    auto* name = findPart<QLineEdit>(*sheet(), "nameField");
    ASSERT_NE(name, nullptr);

    inLightAndDark([&](Appearance appearance) {
        // Stops where the page had to move to show the control.
        int moved = 0;
        for (const bool backwards : {false, true}) {
            for (const bool atEnd : {false, true}) {
                SCOPED_TRACE(std::string(backwards ? "Shift+Tab " : "Tab ") +
                             (atEnd ? "from the end " : "from the top ") +
                             appearanceName(appearance).toStdString());
                name->setFocus(Qt::TabFocusReason);
                bar->setValue(atEnd ? bar->maximum() : 0);
                int before = bar->value();
                int onSheet = 0;
                const std::vector<QWidget*> stops = walkFocusChain(backwards, [&](QWidget* now) {
                    moved += bar->value() != before ? 1 : 0;
                    before = bar->value();
                    if (!sheet()->isAncestorOf(now)) {
                        return;
                    }
                    ++onSheet;
                    const std::optional<QString> out = outOfView(now);
                    EXPECT_FALSE(out.has_value()) << out.value_or(QString()).toStdString();
                    keepGrab(window.grab().toImage(),
                             QStringLiteral("onboarding-focus-%1-%2-%3")
                                 .arg(backwards ? QStringLiteral("back") : QStringLiteral("forth"),
                                      atEnd ? QStringLiteral("end") : QStringLiteral("top"))
                                 .arg(onSheet),
                             appearance);
                });
                ASSERT_FALSE(stops.empty()) << "the chain never came round";
                EXPECT_EQ(stops.back(), name) << focusChainName(stops.back()).toStdString();
                EXPECT_GE(onSheet, 2);
            }
        }
        EXPECT_GT(moved, 0) << "no stop was out of view: the case shows nothing";
    });
}

/// The sheet's links are stops of the chain where they stand on the page, draw the ring while
/// the keyboard is on them, and open their address on Return and on Space as a click does.
/// The panel's page for adding a project reads as the settings window's sheet does: round its
/// chain of Tab from "Project name", with a project to go back to (so that Cancel is there) and
/// a name and token typed (so that the main button is), each stop as a screen reader hears it.
TEST_F(OnboardingPanelTest, EveryStopOfThePageHasANameARoleAndItsState) {
    world.setProjects({project("Shop")});
    open();
    QTest::keyClick(&window, Qt::Key_N, Qt::ControlModifier);
    ASSERT_TRUE(waitUntilSettled(window));
    ASSERT_EQ(view->page(), PanelPage::onboarding);
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, testing::patienceMs));
    ASSERT_NE(sheet(), nullptr);
    findPart<QLineEdit>(*sheet(), "nameField")->setText(QStringLiteral("Blog"));
    findPart<QLineEdit>(*sheet(), "tokenField")->setText(QStringLiteral("token"));
    expectHeard(heardChain(findPart<QLineEdit>(*sheet(), "nameField")),
                {
                    {"API token", "text field", ""},
                    {"Cancel", "button", ""},
                    {"Verify and Save", "button", ""},
                    {"Hetzner Console", "link", ""},
                    {"How to create a token", "link", ""},
                    {"Project name", "text field", ""},
                });
}

TEST_F(OnboardingPanelTest, TheLinksAreStopsInPageOrderThatOpenOnTheKeys) {
    open();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, testing::patienceMs));
    ASSERT_TRUE(waitUntilSettled(window));
    ASSERT_NE(sheet(), nullptr);
    auto* name = findPart<QLineEdit>(*sheet(), "nameField");
    auto* console = findPart<QAbstractButton>(*sheet(), "consoleLink");
    auto* docs = findPart<QAbstractButton>(*sheet(), "docsLink");
    ASSERT_NE(name, nullptr);
    ASSERT_NE(console, nullptr);
    ASSERT_NE(docs, nullptr);
    const QImage unfocused = console->grab().toImage();

    // Forwards from "Project name" round the wrap: the sheet's stops from its top on (its first
    // stop after the wrap) follow the page, line by line and along each line.
    name->setFocus(Qt::TabFocusReason);
    std::vector<QWidget*> onSheet;
    const std::vector<QWidget*> stops = walkFocusChain(false, [&](QWidget* now) {
        if (sheet()->isAncestorOf(now)) {
            onSheet.push_back(now);
        }
    });
    ASSERT_FALSE(stops.empty()) << "the chain never came round";
    const auto place = [this](const QWidget* widget) {
        const QPoint at = widget->mapTo(sheet(), QPoint(0, 0));
        return std::pair(at.y(), at.x());
    };
    const auto top = std::min_element(onSheet.begin(), onSheet.end(),
                                      [&](auto* a, auto* b) { return place(a) < place(b); });
    std::rotate(onSheet.begin(), top, onSheet.end());
    for (std::size_t i = 1; i < onSheet.size(); ++i) {
        EXPECT_LE(place(onSheet[i - 1]).first, place(onSheet[i]).first)
            << focusChainName(onSheet[i - 1]).toStdString() << " before "
            << focusChainName(onSheet[i]).toStdString();
    }
    const auto at = [&](const QWidget* widget) {
        return std::find(onSheet.begin(), onSheet.end(), widget) - onSheet.begin();
    };
    ASSERT_LT(at(console), static_cast<std::ptrdiff_t>(onSheet.size()));
    ASSERT_LT(at(docs), static_cast<std::ptrdiff_t>(onSheet.size()));
    EXPECT_EQ(at(docs), at(console) + 1);
    EXPECT_LT(at(docs), at(name));

    struct Key {
        const char* name;
        Qt::Key key;
    };
    for (const Key& key : {Key{"Return", Qt::Key_Return}, Key{"Space", Qt::Key_Space}}) {
        SCOPED_TRACE(key.name);
        for (QAbstractButton* link : {console, docs}) {
            link->setFocus(Qt::TabFocusReason);
            ASSERT_TRUE(link->hasFocus());
            desktop.asked.clear();
            QTest::keyClick(link, key.key);
            ASSERT_EQ(desktop.asked.size(), 1U);
            EXPECT_EQ(desktop.asked.front(), link == console
                                                 ? consoleProjectsAddress()
                                                 : QUrl(QString::fromUtf8(config::tokenDocsUrl)));
            EXPECT_EQ(view->page(), PanelPage::onboarding);
        }
    }
    console->setFocus(Qt::TabFocusReason);
    EXPECT_NE(console->grab().toImage(), unfocused) << "the console link draws no ring";
}

// Keeps grabs of the panel's onboarding page, checking, in light and dark to look at
// (CORVANE_GRAB_DIR).
TEST_F(OnboardingPanelTest, GrabsOfThePageWhileChecking) {
    fernhold::testing::Gate gate;
    gate.close();
    transport->setHandler([&gate](const fernhold::HttpRequest&) {
        gate.pass();
        return sheetReply(401, "unauthorized");
    });
    double reported = 0;
    world.actions.setResize([&](double h) { reported = h; });
    open();
    submit(QStringLiteral("Production"));
    ASSERT_TRUE(spinUntil([&] { return gate.waiting() == 1; }));
    std::vector<QImage> grabs;
    inLightAndDark([&](Appearance appearance) {
        window.resize(PopoverView::width, static_cast<int>(reported));
        waitUntilSettled(window);
        grabs.push_back(view->grab().toImage());
        keepGrab(grabs.back(), QStringLiteral("onboarding-panel"), appearance);
    });
    EXPECT_TRUE(findPart<QWidget>(*sheet(), "spinner")->isVisible());
    gate.open();
    ASSERT_TRUE(spinUntil([&] { return !sheet()->checking(); }));
    const QPoint corner(2, 2);
    EXPECT_GT(grabs[0].pixelColor(corner).lightness(), 128);
    EXPECT_LT(grabs[1].pixelColor(corner).lightness(), 128);
}

}  // namespace
}  // namespace corvane::testing
