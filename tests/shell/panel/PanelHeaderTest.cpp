/*
 * Checks the wording of the panel's status texts and the behaviour of its header, problem banner
 * and footer as live widgets. The header tests build a header over a fixture world, change that
 * world's model, store or settings, and read the child widgets by object name straight afterwards,
 * so a change has to reach the widgets without a wait. Ages come from the world's clock, which a
 * test moves by hand; real time matters only where a timer has to tick or stay still. The banner
 * and footer stand alone and are judged by the signals they send.
 */
#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QVariantAnimation>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "corvane/kit/Motion.h"
#include "corvane/kit/SymbolView.h"
#include "corvane/shell/panel/PanelFooter.h"
#include "corvane/shell/panel/PanelHeader.h"
#include "support/Waiting.h"
#include "support/ui/Heard.h"
#include "support/ui/PanelFixture.h"
#include "support/ui/PanelParts.h"

using namespace corvane;
using namespace corvane::testing;
using namespace std::chrono_literals;

namespace {

// The tables state other times as offsets from this fixed instant, so no result depends on when
// the test runs.
const fernhold::Instant t0{std::chrono::seconds(1'800'000'000)};

// The rows fix an order of precedence: a problem first, then a missing update, then the age. The
// age is counted in seconds up to at least 59 and in minutes by 125 s, where the five seconds
// beyond two minutes are not shown.
TEST(LiveText, FirstRuleThatApplies) {
    struct Case {
        std::optional<QString> problem;
        std::optional<fernhold::Instant> lastUpdated;
        fernhold::Instant now;
        QString expected;
    };
    const Case cases[] = {
        // A problem wins even when an update is known.
        {QStringLiteral("Hetzner refused the token."), t0, t0 + 5s, "Not updating"},
        {QStringLiteral("x"), std::nullopt, t0, "Not updating"},
        {std::nullopt, std::nullopt, t0, "Loading"},
        {std::nullopt, t0, t0, "Updated 0 s ago"},
        {std::nullopt, t0, t0 + 59s, "Updated 59 s ago"},
        {std::nullopt, t0, t0 + 125s, "Updated 2 min ago"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(liveText(c.problem, c.lastUpdated, c.now), c.expected)
            << c.expected.toStdString();
    }
}

// The reading holds the limit and then what remains of it, while the text shows what is used: 3600
// and 3558 give 42, and 12000 and 500 give 11,500. No reading gives no text at all, which differs
// from a reading with nothing used, shown as 0.
TEST(ApiText, UsedOfLimitInGroupedIntegers) {
    struct Case {
        std::optional<fernhold::RateLimit> reading;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt},
        {fernhold::RateLimit{3600, 3558, t0}, QStringLiteral("API 42 / 3,600 /h")},
        {fernhold::RateLimit{3600, 3600, t0}, QStringLiteral("API 0 / 3,600 /h")},
        {fernhold::RateLimit{3600, 0, t0}, QStringLiteral("API 3,600 / 3,600 /h")},
        {fernhold::RateLimit{12000, 500, t0}, QStringLiteral("API 11,500 / 12,000 /h")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(apiText(c.reading), c.expected);
    }
    // The argument is a number of projects: two get the wording about the busiest one, while one
    // and none share the wording for a single project.
    EXPECT_TRUE(apiHelp(2).startsWith("Requests used in the last hour by the busiest project"));
    EXPECT_TRUE(apiHelp(1).startsWith("Requests this project's token used"));
    EXPECT_TRUE(apiHelp(0).startsWith("Requests this project's token used"));
}

// GoogleTest makes a new fixture for each test, so changes to the store or settings do not carry
// over. A header built in a test body refers to this world and is destroyed before it. Only alpha
// is given a symbol of its own; beta shows the fallback "server.rack".
class PanelHeaderTest : public ::testing::Test {
protected:
    PanelWorld world;
    Project alpha = project("alpha", ProjectColor::green, "cloud");
    Project beta = project("beta", ProjectColor::primary);
};

TEST_F(PanelHeaderTest, SwitcherNamesTheOneProjectInViewElseAllProjects) {
    PanelHeader header(world.model, world.clock);
    header.show();
    // The part is looked up anew on each call, so every expectation reads the header's present
    // state.
    const auto title = [&] { return part<QLabel>(header, "switcher/switcherTitle")->text(); };
    const auto symbol = [&] { return part<SymbolView>(header, "switcher/switcherIcon")->name(); };
    // No project in view.
    EXPECT_EQ(title(), "All Projects");
    EXPECT_EQ(symbol(), "square.stack.3d.up");

    world.setProjects({alpha, beta});
    EXPECT_EQ(title(), "All Projects");

    // Selecting a project is not enough to put it alone in view; showing all has to be switched
    // off as well.
    world.store.setSelectedID(beta.id);
    world.store.setShowsAll(false);
    EXPECT_EQ(title(), "beta");
    EXPECT_EQ(symbol(), "server.rack");

    // Showing all is still off from the step above, so changing the selection alone moves the
    // title and icon to alpha.
    world.store.setSelectedID(alpha.id);
    EXPECT_EQ(title(), "alpha");
    EXPECT_EQ(symbol(), "cloud");

    // A name from the user is plain text.
    world.store.update(alpha.id, [](Project& p) { p.name = "<b>x</b>"; });
    EXPECT_EQ(title(), "<b>x</b>");
    // The text would compare equal even if the label rendered it as markup, because QLabel returns
    // the string it was given. Only the format proves that the tags are shown as typed; QLabel's
    // default format would detect them as rich text.
    EXPECT_EQ(part<QLabel>(header, "switcher/switcherTitle")->textFormat(), Qt::PlainText);
}

TEST_F(PanelHeaderTest, CompactToggleFlipsTheSettingAndShowsOnlyOnTheServersTab) {
    PanelHeader header(world.model, world.clock);
    header.show();
    // The expectations below depend on starting from compact rows, so the test stops here if that
    // default changes.
    ASSERT_TRUE(world.settings.value().compactList);
    // The icon and tool tip describe what a click would do, not the present state: compact rows
    // offer to expand.
    EXPECT_EQ(part<QAbstractButton>(header, "compactToggle")->findChild<SymbolView*>()->name(),
              "rectangle.expand.vertical");
    EXPECT_EQ(part(header, "compactToggle")->toolTip(), "Show detailed rows");

    QTest::mouseClick(part<QAbstractButton>(header, "compactToggle"), Qt::LeftButton);
    EXPECT_FALSE(world.settings.value().compactList);
    EXPECT_EQ(part<QAbstractButton>(header, "compactToggle")->findChild<SymbolView*>()->name(),
              "rectangle.compress.vertical");
    EXPECT_EQ(part(header, "compactToggle")->toolTip(), "Show compact rows");

    header.setTab(PanelTab::costs);
    EXPECT_FALSE(part(header, "compactToggle")->isVisible());
    header.setTab(PanelTab::servers);
    EXPECT_TRUE(part(header, "compactToggle")->isVisible());
}

TEST_F(PanelHeaderTest, RefreshButtonPollsAndShowsTheProblemState) {
    PanelHeader header(world.model, world.clock);
    header.show();
    EXPECT_EQ(part<QLabel>(header, "liveText")->text(), "Loading");
    EXPECT_EQ(part<SymbolView>(header, "refreshIcon/refreshSymbol")->name(), "arrow.clockwise");

    // The age is measured against the world's clock, and the text has to follow the model at once,
    // without waiting for the header's timer.
    world.model.setLastUpdated(world.clock->now() - 20s);
    EXPECT_EQ(part<QLabel>(header, "liveText")->text(), "Updated 20 s ago");

    world.model.setProblem(QStringLiteral("Could not reach Hetzner."));
    EXPECT_EQ(part<QLabel>(header, "liveText")->text(), "Not updating");
    EXPECT_EQ(part<SymbolView>(header, "refreshIcon/refreshSymbol")->name(),
              "exclamationmark.arrow.circlepath");
    EXPECT_TRUE(part<RefreshIcon>(header, "refreshIcon")->problem());

    // Clearing the problem brings back the age, since the time of the last update was kept beneath
    // it. It is still 20 s because the clock has not moved.
    world.model.setProblem(std::nullopt);
    EXPECT_EQ(part<QLabel>(header, "liveText")->text(), "Updated 20 s ago");
    EXPECT_EQ(part<SymbolView>(header, "refreshIcon/refreshSymbol")->name(), "arrow.clockwise");

    QTest::mouseClick(part<QAbstractButton>(header, "refreshButton"), Qt::LeftButton);
    EXPECT_EQ(world.model.refreshNowCalls, 1);
    EXPECT_EQ(part(header, "refreshButton")->toolTip(), "Refresh now (Ctrl+R)");
}

TEST_F(PanelHeaderTest, SpinsWhileAPollerInViewPolls) {
    world.setProjects({alpha, beta});
    world.poll(alpha, {cannedServer(1, "web")});
    ProjectPoller* poller = world.model.poller(alpha.id);
    // Declared outside the lambda that uses it, so that it still exists while a held poll is
    // running after the lambda has returned.
    PollContext context;
    // Starts a poll and leaves it in flight: the fake client holds back the servers request, and
    // the wait ends once the poller reports that it is loading. The caller has to keep the
    // returned handle and pass it to releasePoll.
    auto holdPoll = [&] {
        world.clients[alpha.id]->hold(FakeHetznerClient::Endpoint::servers);
        context.now = world.clock->now();
        auto running = poller->refresh(context);
        EXPECT_TRUE(spinUntil([&] { return poller->isLoading(); }));
        return running;
    };
    // Lets the held request answer and waits for the whole poll to finish, so an expectation after
    // it sees the idle state.
    auto releasePoll = [&](auto& running) {
        world.clients[alpha.id]->release(FakeHetznerClient::Endpoint::servers);
        EXPECT_TRUE(await(running));
    };

    // With animations on, the icon turns while a poller in view polls.
    Motion::setEnabled(true);
    // Switches animations off again even when a failed ASSERT returns early, since the setting is
    // static and would otherwise reach later tests.
    struct MotionOff {
        ~MotionOff() { Motion::setEnabled(false); }
    } motionOff;
    PanelHeader header(world.model, world.clock);
    header.show();
    auto* spin = part<QVariantAnimation>(header, "refreshSpin");
    ASSERT_NE(spin, nullptr);
    auto spins = [spin] { return spin->state() == QAbstractAnimation::Running; };
    EXPECT_FALSE(spins());
    {
        auto running = holdPoll();
        EXPECT_TRUE(spins());

        // Out of view, alpha's poll does not spin the icon.
        world.store.setSelectedID(beta.id);
        // Only beta is in view now, while alpha's poll is still held. The spin must therefore
        // follow what is in view as well as the start and end of polls.
        world.store.setShowsAll(false);
        EXPECT_FALSE(spins());
        world.store.setShowsAll(true);
        EXPECT_TRUE(spins());

        releasePoll(running);
        EXPECT_FALSE(spins());
    }

    // Animations off, as on the offscreen platform: a poll leaves the icon upright.
    Motion::setEnabled(false);
    auto running = holdPoll();
    EXPECT_FALSE(spins());
    EXPECT_EQ(part<RefreshIcon>(header, "refreshIcon")->angle(), 0);
    releasePoll(running);
}

TEST_F(PanelHeaderTest, LiveTextTicksEverySecondOnlyWhileShown) {
    QWidget window;
    // The window owns the header, and showing or hiding the window is what shows or hides it, as
    // with a panel that opens and closes.
    auto* header = new PanelHeader(world.model, world.clock, &window);
    world.model.setLastUpdated(world.clock->now());
    // Built but never shown: nothing ticks.
    EXPECT_FALSE(part<QTimer>(*header, "liveTimer")->isActive());

    window.show();
    EXPECT_TRUE(part<QTimer>(*header, "liveTimer")->isActive());
    EXPECT_EQ(part<QTimer>(*header, "liveTimer")->interval(), 1000);
    EXPECT_EQ(part<QLabel>(*header, "liveText")->text(), "Updated 0 s ago");
    world.clock->advance(3s);
    // Moving the clock does not redraw the text; a real tick does. The tick comes after about one
    // second, yet the text reads 3 s because the age is taken from the world's clock.
    QSignalSpy ticks(part<QTimer>(*header, "liveTimer"), &QTimer::timeout);
    ASSERT_TRUE(ticks.wait(30'000));
    EXPECT_EQ(part<QLabel>(*header, "liveText")->text(), "Updated 3 s ago");

    // The panel closes: the timer stops with it.
    window.hide();
    EXPECT_FALSE(part<QTimer>(*header, "liveTimer")->isActive());
    // The clock now stands 13 s after the update, so a stray tick during the wait would change the
    // text from 3 s and be noticed.
    world.clock->advance(10s);
    // Were the timer still running, it would tick before a wait of its interval ends (a coarse
    // timer may be late by a twentieth of its interval).
    ASSERT_TRUE(waitOut(
        std::chrono::milliseconds(part<QTimer>(*header, "liveTimer")->interval() * 11 / 10)));
    EXPECT_EQ(part<QLabel>(*header, "liveText")->text(), "Updated 3 s ago");

    // Reopened, the text is current at once and the timer runs again.
    window.show();
    EXPECT_TRUE(part<QTimer>(*header, "liveTimer")->isActive());
    // The 3 s and 10 s add up to 13 s, and they are read before any new tick could have supplied
    // them.
    EXPECT_EQ(part<QLabel>(*header, "liveText")->text(), "Updated 13 s ago");
}

TEST(ProblemBanner, ShowsTheTextLiterallyAndRetries) {
    ProblemBanner banner;
    banner.setText("beta: <b>Hetzner</b> refused the token.");
    EXPECT_EQ(banner.text(), "beta: <b>Hetzner</b> refused the token.");
    EXPECT_EQ(banner.findChild<QLabel*>()->textFormat(), Qt::PlainText);
    QSignalSpy retried(&banner, &ProblemBanner::retry);
    banner.show();
    QTest::mouseClick(part<QAbstractButton>(banner, "retryButton"), Qt::LeftButton);
    EXPECT_EQ(retried.count(), 1);
    // Its word is a child label's; a screen reader hears the button by it.
    EXPECT_EQ(corvane::testing::heard(part<QAbstractButton>(banner, "retryButton")),
              (corvane::testing::Heard{"Retry", "button", ""}));
}

/// The banner's Retry and the footer's buttons, reached by Tab, take Return, keypad Enter and
/// Space alike.
TEST(ProblemBanner, RetryAndTheFooterButtonsTakeEachKey) {
    struct Key {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    QWidget window;
    auto* banner = new ProblemBanner(&window);
    banner->setText("beta: Hetzner refused the token.");
    auto* footer = new PanelFooter(&window);
    footer->move(0, 120);
    window.resize(390, 200);
    window.show();
    window.activateWindow();
    // Keyboard focus needs an active window; without it Tab would not give any button the focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, corvane::testing::patienceMs));
    QSignalSpy retried(banner, &ProblemBanner::retry);
    QSignalSpy settings(footer, &PanelFooter::settingsRequested);
    QSignalSpy quit(footer, &PanelFooter::quitRequested);
    // Signal spies cannot be copied, so the table points to the ones above, which outlive it.
    const std::vector<std::pair<const char*, QSignalSpy*>> buttons{
        {"retryButton", &retried}, {"settingsButton", &settings}, {"quitButton", &quit}};
    for (const auto& [name, pressed] : buttons) {
        for (const Key& key : {Key{"Return", Qt::Key_Return, Qt::NoModifier},
                               Key{"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier},
                               Key{"Space", Qt::Key_Space, Qt::NoModifier}}) {
            SCOPED_TRACE(std::string(name) + ", " + key.name);
            bool reached = false;
            // At least one Tab is pressed for each key. When the button already has the focus from
            // the key before, the loop goes round the tab chain until it returns, within ten
            // presses.
            for (int press = 0; press < 10 && !reached; ++press) {
                QWidget* at = QApplication::focusWidget();
                QTest::keyClick(at != nullptr ? at : &window, Qt::Key_Tab);
                reached = QApplication::focusWidget() != nullptr &&
                          QApplication::focusWidget()->objectName() == name;
            }
            ASSERT_TRUE(reached);
            // The spy keeps counting over all three keys, so each key is measured against the
            // count just before it.
            const int before = pressed->count();
            QTest::keyClick(QApplication::focusWidget(), key.key, key.modifiers);
            EXPECT_EQ(pressed->count(), before + 1);
        }
    }
}

TEST(PanelFooter, ApiTextAndHelpShowOnlyWithAReading) {
    PanelFooter footer;
    footer.show();
    auto* api = part<QLabel>(footer, "apiText");
    // Visibility is asked relative to the footer, which tells whether the label itself is hidden
    // regardless of the window's state.
    EXPECT_FALSE(api->isVisibleTo(&footer));
    footer.setApi(QStringLiteral("API 42 / 3,600 /h"), apiHelp(1));
    EXPECT_TRUE(api->isVisibleTo(&footer));
    EXPECT_EQ(api->text(), "API 42 / 3,600 /h");
    // Help text alone does not bring the label up; without a reading it is hidden again.
    footer.setApi(std::nullopt, apiHelp(1));
    EXPECT_FALSE(api->isVisibleTo(&footer));

    QSignalSpy settings(&footer, &PanelFooter::settingsRequested);
    QSignalSpy quit(&footer, &PanelFooter::quitRequested);
    QTest::mouseClick(part<QAbstractButton>(footer, "settingsButton"), Qt::LeftButton);
    QTest::mouseClick(part<QAbstractButton>(footer, "quitButton"), Qt::LeftButton);
    EXPECT_EQ(settings.count(), 1);
    EXPECT_EQ(quit.count(), 1);
}

}  // namespace
