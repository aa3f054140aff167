/*
 * Drives a StatusBarController through a fake status item, a fake model and a clock moved by hand,
 * and checks what the item shows and when and where the panel opens. A model change goes from
 * core.touch() through posted events to the contents the fake item records; a press goes from
 * tray->click() to the panel. What the first picture should show has to be set on the core or the
 * palette before make() builds the controller. The 0.3 s press guards are measured on the manual
 * clock, so reopening a closed panel takes an advance past them.
 */
#include "corvane/kit/AppearancePalette.h"
#include "corvane/shell/tray/StatusBarController.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QProcessEnvironment>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

#include "support/ChildTestRun.h"
#include "support/core/Fakes.h"
#include "support/ui/FakeStatusItem.h"
#include "support/ui/FakeTrayModel.h"

namespace corvane {
namespace {

using namespace std::chrono_literals;
using testing::FakeStatusItem;
using testing::FakeTrayModel;
using testing::ManualClock;

// The controller is declared last, so it is destroyed first, while the core, the actions and the
// clock it was built on still exist. Keep that order when adding members.
class StatusBarControllerTest : public ::testing::Test {
protected:
    // The controller owns the fake item; tray is a borrowed pointer for looking at it and for
    // pressing it. It dangles once the controller is reset, until the next make() sets it again.
    void make() {
        auto icon = std::make_unique<FakeStatusItem>();
        tray = icon.get();
        // A known place near the top of the screen. Tests of the fallback placement overwrite it
        // with a null QRect, which stands for a host that does not tell where the item is.
        tray->place = QRect(700, 0, 24, 24);
        controller = std::make_unique<StatusBarController>(std::move(icon), actions, core, clock);
    }
    // The palette belongs to the whole application, so one left dark here would reach the next
    // test. The controller may be missing if a test stopped between reset() and make().
    void TearDown() override {
        if (controller) {
            controller->close();
        }
        QApplication::setPalette(QPalette());
    }

    FakeTrayModel core;
    AppActions actions;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    FakeStatusItem* tray = nullptr;
    std::unique_ptr<StatusBarController> controller;
};

// The core is filled in before each make(), without a touch(), so this checks the content the
// controller sets up by itself when it is built.
TEST_F(StatusBarControllerTest, ContentTitleAndToolTipFollowTheCore) {
    struct Case {
        const char* name;
        bool projects;
        std::optional<QColor> dot;
        QString readout;
        QString title;
    };
    // The first case gives the core a dot and a readout but no project: both must be held back. In
    // the last case the title carries a leading space, " 42%", while the item's readout stays
    // "42%".
    const Case cases[] = {
        {"no project: plain glyph, no text", false, QColor(Qt::red), QStringLiteral("42%"), {}},
        {"projects, empty readout: glyph and dot alone", true, QColor(Qt::green), {}, {}},
        {"projects with a readout", true, QColor(Qt::green), QStringLiteral("42%"),
         QStringLiteral(" 42%")},
    };
    for (const Case& c : cases) {
        core.projects = c.projects;
        core.dot = c.dot;
        core.readout = c.readout;
        core.kind = MenuBarReadout::cpu;
        // make() alone would build the new controller before the assignment destroyed the old one,
        // and for that moment two would share the same core and actions.
        controller.reset();
        make();
        EXPECT_TRUE(tray->shown) << c.name;
        EXPECT_EQ(controller->title(), c.title) << c.name;
        EXPECT_EQ(tray->toolTip, QStringLiteral("Corvane")) << c.name << ": never the readout";
        EXPECT_EQ(tray->content.dot, c.projects ? c.dot : std::nullopt) << c.name;
        EXPECT_EQ(tray->content.readout, c.projects ? c.readout : QString()) << c.name;
        EXPECT_EQ(tray->content.kind, MenuBarReadout::cpu) << c.name;
    }
}

TEST_F(StatusBarControllerTest, ThePictureShowsTheIconAndTheReadoutInTheAppearance) {
    core.dot = QColor(Qt::red);
    make();
    // Taken while the readout is empty, so its width is that of the icon alone. It serves below as
    // the column where the text may begin.
    const QImage bare = controller->picture(2);
    core.readout = QStringLiteral("12.34€");
    core.touch();
    testing::deliverPosted();
    const QImage withText = controller->picture(2);
    // One menu bar high at twice its size; the readout widens it.
    EXPECT_EQ(bare.height(), 44);
    EXPECT_EQ(withText.height(), 44);
    // A bound rather than an exact width, since the width of the text depends on the font the
    // machine has.
    EXPECT_GT(withText.width(), bare.width() + 40);
    // The text is drawn in the appearance's text colour right of the icon.
    for (Appearance appearance : {Appearance::light, Appearance::dark}) {
        QApplication::setPalette(appearancePalette(appearance));
        const QImage picture = controller->picture(2);
        const QColor text = Theme::color(ThemeColor::text, appearance);
        bool found = false;
        // Starting at the bare picture's width keeps the red dot and the glyph out of the search,
        // and the loops end at the first match.
        for (int x = bare.width(); x < picture.width() && !found; ++x) {
            for (int y = 0; y < picture.height() && !found; ++y) {
                const QColor pixel = picture.pixelColor(x, y);
                // A near match is enough: alpha no more than 8 below the text colour's, red and
                // blue less than 8 away. The faint pixels at the edges of antialiased strokes fail
                // the alpha test, so a match comes from the body of a stroke.
                found = pixel.alpha() >= text.alpha() - 8 &&
                        std::abs(pixel.red() - text.red()) < 8 &&
                        std::abs(pixel.blue() - text.blue()) < 8;
            }
        }
        EXPECT_TRUE(found) << static_cast<int>(appearance);
    }
}

// The fake item records each content it is given, so the number of records counts the redraws.
// Counting from the number after make() leaves the first drawing out of it.
TEST_F(StatusBarControllerTest, ABurstOfChangesRedrawsOnceAndNoChangeRedrawsNothing) {
    core.readout = QStringLiteral("1");
    make();
    const size_t before = tray->contents.size();
    core.readout = QStringLiteral("3");
    // All three touches come before the event loop runs. The redraw is posted, so they fold into
    // one that reads the core as it is by then.
    core.touch();
    core.touch();
    core.touch();
    testing::deliverPosted();
    EXPECT_EQ(tray->contents.size(), before + 1);
    EXPECT_EQ(tray->content.readout, QStringLiteral("3"));

    // The core has announced a change, but the content comes out equal to the last one, so the
    // item is not given it again and the count stays at before + 1.
    core.touch();
    testing::deliverPosted();
    EXPECT_EQ(tray->contents.size(), before + 1);

    // The dot changes while the readout stays "3": a difference in one part of the content is
    // enough for a redraw.
    core.dot = QColor(Qt::red);
    core.touch();
    testing::deliverPosted();
    EXPECT_EQ(tray->contents.size(), before + 2);
    EXPECT_EQ(tray->content.dot, QColor(Qt::red));
}

TEST_F(StatusBarControllerTest, ALightDarkSwitchRedrawsTheItem) {
    // The events of this palette change are delivered before the controller exists, so they cannot
    // add a redraw to the ones counted below.
    QApplication::setPalette(appearancePalette(Appearance::light));
    testing::deliverPosted();
    make();
    ASSERT_EQ(tray->content.appearance, Appearance::light);
    const size_t before = tray->contents.size();

    QApplication::setPalette(appearancePalette(Appearance::dark));
    // Nothing touches the core here. The palette change by itself has to lead to the redraw, and
    // to exactly one.
    ASSERT_TRUE(testing::spinUntil([&] { return tray->contents.size() > before; }));
    EXPECT_EQ(tray->content.appearance, Appearance::dark);
    EXPECT_EQ(tray->contents.size(), before + 1);
}

// 420 is the panel's height before any report from its content, and 390 its width.
TEST_F(StatusBarControllerTest, OpeningPlacesCountsAndRefreshes) {
    make();
    QSignalSpy opened(&actions, &AppActions::openedChanged);
    controller->show();
    EXPECT_TRUE(controller->panelVisible());
    EXPECT_EQ(actions.opened(), 1);
    EXPECT_EQ(opened.count(), 1);
    EXPECT_EQ(core.refreshes, 1);
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(controller->panel().geometry(),
              PanelPlacement::place(QRectF(available), QRectF(tray->place), 420).frame);
    EXPECT_EQ(actions.screenHeight(), available.height());
    EXPECT_EQ(controller->panel().content()->geometry(), QRect(QPoint(), QSize(390, 420)));

    // Asking for the panel while it is already open counts as another opening and refreshes the
    // core again, though the panel was never hidden in between.
    actions.openPanel();
    EXPECT_EQ(actions.opened(), 2);
    EXPECT_EQ(core.refreshes, 2);
}

// In time from the closing: the press at 200 ms falls inside the 0.3 s guard and does nothing, the
// one at 301 ms opens again. Without the guard, a press that had just closed the panel by taking
// its focus could open it straight away.
TEST_F(StatusBarControllerTest, ClicksToggleWithTheReopenGuard) {
    make();
    tray->click();
    ASSERT_TRUE(controller->panelVisible());
    EXPECT_FALSE(controller->closedAt());

    clock->advance(5s);
    tray->click();
    EXPECT_FALSE(controller->panelVisible());
    EXPECT_EQ(controller->closedAt(), clock->now());
    const auto closedAt = clock->now();

    clock->advance(200ms);
    tray->click();
    EXPECT_FALSE(controller->panelVisible()) << "within 0.3 s of closing, a click does nothing";
    // If closing a hidden panel stored a new time, the guard would start over and the press at 301
    // ms would count as one at 101 ms.
    controller->close();
    EXPECT_EQ(controller->closedAt(), closedAt) << "closing a hidden panel moves nothing";

    clock->advance(101ms);
    tray->click();
    EXPECT_TRUE(controller->panelVisible());
    // The swallowed press is not counted as an opening: only the first press and the last one are.
    EXPECT_EQ(actions.opened(), 2);
}

TEST_F(StatusBarControllerTest, TheSecondPressOfADoubleClickLeavesThePanelOpen) {
    struct Case {
        std::chrono::milliseconds apart;
        bool open;
    };
    // The limit belongs to the guard: a second press exactly 300 ms after the first leaves the
    // panel open, one at 301 ms closes it.
    const Case cases[] = {{20ms, true}, {250ms, true}, {300ms, true}, {301ms, false}, {2s, false}};
    make();
    for (const Case& c : cases) {
        // Some cases end with the panel open, so each starts by closing it. The 5 s after that lie
        // well past the reopen guard, which would otherwise swallow the first press.
        controller->close();
        clock->advance(5s);
        tray->click(QPoint(400, 10));
        ASSERT_TRUE(controller->panelVisible());
        clock->advance(c.apart);
        tray->click(QPoint(400, 10));
        EXPECT_EQ(controller->panelVisible(), c.open) << c.apart.count() << " ms apart";
    }
    // A slow first paint: the second press, queued behind it, counts from when the panel stood.
    controller->close();
    clock->advance(5s);
    tray->click(QPoint(400, 10));
    // The second press comes 850 ms after the first, yet only 150 ms after the posted events were
    // delivered and the panel stood. Measured from the first press it would close the panel.
    clock->advance(700ms);
    testing::deliverPosted();
    clock->advance(150ms);
    tray->click(QPoint(400, 10));
    EXPECT_TRUE(controller->panelVisible());

    // Three quick presses: the third, after the guard, closes.
    controller->close();
    // The presses fall at 0, 100 and 500 ms: the first opens, the second is taken for the rest of
    // a double click, the third closes.
    clock->advance(5s);
    tray->click();
    clock->advance(100ms);
    tray->click();
    clock->advance(400ms);
    tray->click();
    EXPECT_FALSE(controller->panelVisible());
}

TEST_F(StatusBarControllerTest, APressRightAfterAnOpeningThatWasNoPressCloses) {
    // Opened at start, from the item's menu or by a second start's request: no press opened it, so
    // the next one is no second press of a double click, however soon it comes.
    make();
    // show() opens without a press and toggle() counts as one, so the 50 ms before the toggle() do
    // not matter here: it closes the panel at once.
    controller->show();
    ASSERT_TRUE(controller->panelVisible());
    testing::deliverPosted();
    clock->advance(50ms);
    controller->toggle();
    EXPECT_FALSE(controller->panelVisible());

    // A press that opened it still guards its double click, also when shown again meanwhile.
    clock->advance(5s);
    controller->toggle();
    // Showing a panel that a press has opened must not wipe out the memory of that press. If it
    // did, the toggle() 50 ms later would close the panel.
    controller->show();
    clock->advance(50ms);
    controller->toggle();
    EXPECT_TRUE(controller->panelVisible());
}

// The order of the cases matters: the second has to follow a press with a position, to show that a
// press without one does not fall back on the older place. A toggle() that is no press on the item
// does reuse it, as the hand-over test below shows.
TEST_F(StatusBarControllerTest, APressWithoutATrustedPositionOpensAtTheFallbackPlace) {
    make();
    // With a place known, a press without a position would open the panel there and the fallback
    // would not be reached.
    tray->place = QRect();
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect fallback =
        PanelPlacement::place(QRectF(available), PanelPlacement::topRightAnchor(QRectF(available)),
                              420)
            .frame;
    struct Case {
        const char* name;
        std::optional<QPoint> at;
        QRect frame;
    };
    // The press becomes an anchor of no size at (300, 10). The point (-5000, -5000) lies on no
    // screen, so it is treated like no position at all.
    const Case cases[] = {
        {"a press with its position", QPoint(300, 10),
         PanelPlacement::place(QRectF(available), QRectF(300, 10, 0, 0), 420).frame},
        {"then one without: not the older press's place", std::nullopt, fallback},
        {"a position on no screen", QPoint(-5000, -5000), fallback},
    };
    for (const Case& c : cases) {
        controller->close();
        clock->advance(1s);
        tray->click(c.at);
        ASSERT_TRUE(controller->panelVisible()) << c.name;
        EXPECT_EQ(controller->panel().geometry(), c.frame) << c.name;
    }
}

TEST_F(StatusBarControllerTest, ThePanelOpensAboveTheBottomBarThatHoldsThePress) {
    make();
    tray->place = QRect();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // QRect::bottom() is the last row inside the rectangle. On a screen 800 high it is 799, so the
    // bar covers rows 760 to 799 and the press at 789 lies in it.
    const QRect bar(screen.left(), screen.bottom() - 39, screen.width(), 40);
    controller->setBarFinder([bar](QPoint at) -> std::optional<QRect> {
        return bar.contains(at) ? std::optional<QRect>(bar) : std::nullopt;
    });
    // Reported while the panel is hidden, so it is merely recorded, and the opening has to cut it
    // down. With the bar at 760 the panel ends at 755 and starts no higher than 8, so it is at
    // most 747 high.
    actions.resize(2000);
    tray->click(QPoint(screen.center().x(), screen.bottom() - 10));
    ASSERT_TRUE(controller->panelVisible());
    const QRect frame = controller->panel().geometry();
    EXPECT_EQ(frame.bottom() + 1, bar.top() - 5) << "5 px above the bar";
    EXPECT_GE(frame.top(), screen.top() + 8) << "as tall as the area above the bar allows";
    // The content is told the height above the bar, not that of the whole screen, so that it can
    // lay itself out for the room it really has.
    EXPECT_EQ(actions.screenHeight(), bar.top() - screen.top());
}

TEST_F(StatusBarControllerTest, WhereOnlyTheCompositorKnowsTheBarsThePanelKeepsClearOfThem) {
    // sway through XWayland: the screen shows no work area, the compositor tells one below its
    // bar.
    make();
    tray->place = QRect();
    // Without a bar finder, the work area finder set below is the one source that knows about the
    // bar.
    controller->setBarFinder({});
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // If Qt already kept the bar out of the available geometry, the panel would stay clear of it
    // without the finder and the test would prove nothing.
    ASSERT_EQ(QGuiApplication::primaryScreen()->availableGeometry(), screen);
    const QRect area = screen.adjusted(0, 32, 0, 0);
    controller->setWorkAreaFinder([area](QRect) { return std::optional<QRect>(area); });
    struct Case {
        const char* name;
        std::optional<QPoint> at;
    };
    const Case cases[] = {
        {"no position", std::nullopt},
        {"a position inside the bar", QPoint(screen.right() - 10, screen.top() + 10)},
    };
    for (const Case& c : cases) {
        controller->close();
        clock->advance(1s);
        // The second case presses at row 10, inside the 32 px the bar takes. Placed from the press
        // alone, the panel would start at row 15, still under the bar.
        tray->click(c.at);
        ASSERT_TRUE(controller->panelVisible()) << c.name;
        EXPECT_GE(controller->panel().geometry().top(), area.top()) << c.name;
        EXPECT_TRUE(screen.contains(controller->panel().geometry())) << c.name;
    }
    // A compositor that does not know leaves the screen as it is.
    controller->close();
    clock->advance(1s);
    controller->setWorkAreaFinder([](QRect) { return std::optional<QRect>(); });
    tray->click(std::nullopt);
    // Row 32 is where the work area began, so a panel above it shows that the earlier answer is
    // not kept. Had this press opened nothing, the panel would still have its old place and the
    // check would fail.
    EXPECT_LT(controller->panel().geometry().top(), area.top());
}

TEST_F(StatusBarControllerTest, WithoutTheItemsPlaceThePanelOpensByTheBarThatHoldsTheTray) {
    // A hand-over from a second start (or the hot key) before any press told where the item is:
    // the panel goes where a press on the item would open it, as far as the desktop tells.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    ASSERT_EQ(QGuiApplication::primaryScreen()->availableGeometry(), screen);
    const QRect bottomBar(screen.left(), screen.bottom() - 43, screen.width(), 44);
    const QRect topBar(screen.left(), screen.top(), screen.width(), 32);
    // On a screen 800 wide, right() is 799 and the panel's last column is 791, which leaves the 8
    // columns from 792 to 799 free.
    const int right = screen.right() - 8;  // the panel's right edge, 8 px from the screen's
    struct Case {
        const char* name;
        std::optional<QRect> trayBar;
        std::optional<QRect> workArea;  // where only the work area tells the bar's edge
        bool above;                     // the panel ends above the bottom bar
    };
    // A work area is compared with the screen to find the edge that holds the bar. Where both
    // edges are kept, the top one wins and the panel hangs from the top.
    const Case cases[] = {
        {"the tray's bar at the bottom", bottomBar, std::nullopt, true},
        {"the tray's bar at the top", topBar, std::nullopt, false},
        {"a work area that keeps the bottom edge", std::nullopt,
         screen.adjusted(0, 0, 0, -bottomBar.height()), true},
        {"a work area that keeps the top edge", std::nullopt, screen.adjusted(0, 32, 0, 0), false},
        {"a work area that keeps both edges", std::nullopt, screen.adjusted(0, 32, 0, -44), false},
        {"nothing known", std::nullopt, std::nullopt, false},
    };
    for (const Case& c : cases) {
        // A new controller for each case, so that no press or place is remembered from the one
        // before.
        controller.reset();
        make();
        tray->place = QRect();
        tray->bar = c.trayBar;
        controller->setBarFinder({});
        // The case is captured by copy because the last controller lives on until TearDown, after
        // this function's own variables are gone.
        controller->setWorkAreaFinder([c](QRect) { return c.workArea; });
        controller->show();
        ASSERT_TRUE(controller->panelVisible()) << c.name;
        const QRect frame = controller->panel().geometry();
        EXPECT_EQ(frame.right(), right) << c.name;
        if (c.above) {
            EXPECT_EQ(frame.bottom() + 1, bottomBar.top() - 5) << c.name << ": above the bar";
        } else {
            // With a bar or a work area at the top the panel starts at 32 + 5 = 37 below the
            // screen's top edge, with nothing known at 5.
            const int barBottom = c.trayBar || c.workArea ? screen.top() + 32 : screen.top();
            EXPECT_EQ(frame.top(), barBottom + 5) << c.name << ": at the top, under any bar";
        }
    }

    // Once a press told the item's place, a hand-over opens there, by the item.
    controller->close();
    clock->advance(1s);
    tray->bar = bottomBar;
    // The press is in the middle of the bar's height and away from the right edge, so the place it
    // gives cannot be mistaken for the fallback.
    const QPoint press(screen.left() + 300, bottomBar.center().y());
    tray->click(press);
    ASSERT_TRUE(controller->panelVisible());
    const QRect byClick = controller->panel().geometry();
    EXPECT_EQ(byClick.left() + PanelPlacement::width / 2, press.x());
    controller->close();
    clock->advance(1s);
    // toggle() brings no position of its own, and the item still tells no place, so the same
    // geometry can come only from the remembered press.
    controller->toggle();
    ASSERT_TRUE(controller->panelVisible());
    EXPECT_EQ(controller->panel().geometry(), byClick);
}

TEST_F(StatusBarControllerTest, EscapeClosesThePanel) {
    make();
    controller->show();
    QTest::keyClick(&controller->panel(), Qt::Key_Escape);
    EXPECT_FALSE(controller->panelVisible());
    // Escape stores the closing time as a press does, which is what the reopen guard is measured
    // from.
    EXPECT_EQ(controller->closedAt(), clock->now());
}

TEST_F(StatusBarControllerTest, WithoutTrayGeometryThePanelGoesToTheClickOrTopRight) {
    make();
    tray->place = QRect();
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    controller->show();
    EXPECT_EQ(controller->panel().geometry(),
              PanelPlacement::place(QRectF(available),
                                    PanelPlacement::topRightAnchor(QRectF(available)), 420)
                  .frame);
    controller->close();

    clock->advance(1s);
    tray->click(QPoint(300, 10));  // where the host says the press was
    // The panel is centred on the press: half of its width of 390 is 195, so it starts at column
    // 105. Its top is 5 px below the press at row 10.
    EXPECT_EQ(controller->panel().geometry().left(), 300 - 195);
    EXPECT_EQ(controller->panel().geometry().top(), available.top() + 15);
}

TEST_F(StatusBarControllerTest, FitsWhileHiddenOnlyRecordTheHeight) {
    make();
    const QRect before = controller->panel().geometry();
    // A height reported while the panel is hidden must not move or resize the window; it is kept
    // for the next opening.
    actions.resize(300);
    EXPECT_EQ(controller->height(), 300);
    EXPECT_EQ(controller->panel().geometry(), before);
    // Zero and negative heights are dropped, so they cannot replace the 300 already recorded.
    actions.resize(0);
    actions.resize(-5);
    testing::deliverPosted();
    EXPECT_EQ(controller->height(), 300);
    clock->advance(1s);
    controller->show();
    EXPECT_EQ(controller->panel().height(), 300);
}

/// Counts the paints of the panel's content, the hidden panel's preparation among them.
class PaintCount final : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

// The hidden panel is painted ahead so that its first opening finds the work done. Repeating that
// is worthwhile only when a poll changed the panel's rows, hence the count of paints after each
// step.
TEST_F(StatusBarControllerTest,
       UntilTheFirstOpeningASettledChangeThatChangedThePanelsShapePreparesItAgain) {
    make();
    auto* content = new PaintCount;
    controller->panel().setContent(content);
    testing::deliverPosted();
    ASSERT_GT(content->paints, 0) << "the start's preparation paints the hidden panel";
    // The timer is looked up by its object name among the controller's children, which lets the
    // test see a preparation that is pending without waiting for it.
    const auto* pending = controller->findChild<QTimer*>(StatusBarController::prepareTimerName);
    ASSERT_NE(pending, nullptr);
    // Each step: a poll applied (a burst of changes) and what it did to the hidden panel, whose
    // height the screen caps. Hidden rows wait out later polls: those prepare nothing.
    QWidget* row = nullptr;
    struct Step {
        const char* name;
        std::function<void()> change;
        bool prepares;
    };
    // The steps build on one another through the shared row pointer, so their order is fixed.
    // After the removal the pointer dangles, and no later step may use it.
    const Step steps[] = {
        {"the first poll made a row", [&] { row = new QWidget(content); }, true},
        {"a later poll changed nothing the hidden panel shows", [] {}, false},
        {"a row was put in waiting", [&] { row->hide(); }, true},
        {"a row was shown again", [&] { row->show(); }, true},
        {"a row was removed", [&] { delete row; }, true},
        {"and a poll after it", [] {}, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const int before = content->paints;
        step.change();
        // Two touches stand for one burst. The timer must be running at once and, when it has run
        // out, have led to one paint at most.
        core.touch();
        core.touch();
        EXPECT_TRUE(pending->isActive());
        ASSERT_TRUE(testing::spinUntil([&] { return !pending->isActive(); }));
        EXPECT_EQ(content->paints, before + (step.prepares ? 1 : 0));
    }
    // Once opened, the panel's own showing keeps it up to date.
    controller->show();
    controller->close();
    // After the first opening there is nothing left to prepare, so a change in the core no longer
    // starts the timer.
    core.touch();
    EXPECT_FALSE(pending->isActive());
}

TEST_F(StatusBarControllerTest, FitsAreDebounced) {
    make();
    controller->show();
    // Moves the clock away from the opening, so that the first report below comes after a quiet
    // spell and is applied directly.
    clock->advance(1s);

    // After a quiet spell a report applies at once.
    actions.resize(200);
    EXPECT_EQ(controller->panel().height(), 200);

    // A report 0.05 s later waits for 0.12 s after it arrived.
    clock->advance(50ms);
    actions.resize(250);
    EXPECT_EQ(controller->panel().height(), 200);
    clock->advance(50ms);
    // This report arrives while the one of 250 is still waiting and takes its place, so the panel
    // goes from 200 to 260 without stopping at 250.
    actions.resize(260);
    testing::deliverPosted();
    EXPECT_EQ(controller->panel().height(), 200)
        << "the first report is applied again, no later one";
    // The manual clock stands still from here on; the waiting report is applied while the event
    // loop runs.
    ASSERT_TRUE(testing::spinUntil([&] { return controller->height() == 260; }));
    EXPECT_EQ(controller->panel().height(), 260);
    EXPECT_NE(controller->height(), 250) << "the report in between was dropped";
}

TEST_F(StatusBarControllerTest, FramesDescribesThePanel) {
    make();
    tray->place = QRect(385, 0, 30, 25);
    controller->show();
    const QRect frame = controller->panel().geometry();
    // The position is taken from the panel itself, so what is checked is the form of the text:
    // whole numbers are written with ".0", and the reported height stands between the panel and
    // its container.
    EXPECT_EQ(controller->frames(),
              QStringLiteral("panel (%1.0, %2.0, 390.0, 420.0) reported 420.0 container (0.0, 0.0, "
                             "390.0, 420.0) QWidget (0.0, 0.0, 390.0, 420.0)")
                  .arg(frame.x())
                  .arg(frame.y()));
}

// The fraction stays in the reported height alone: 312.25 is written in full while the container
// is 312.0 high. A third keeps as many digits as it takes to read the same double back.
TEST_F(StatusBarControllerTest, FramesWritesTheReportedHeightInItsShortestForm) {
    struct Case {
        double reported;
        const char* text;
    };
    // The panel itself is placed at whole points; the reported height keeps its fraction.
    const Case cases[] = {
        {300, " reported 300.0 container (0.0, 0.0, 390.0, 300.0) "},
        {300.1, " reported 300.1 container (0.0, 0.0, 390.0, 300.0) "},
        {312.25, " reported 312.25 container (0.0, 0.0, 390.0, 312.0) "},
        {1.0 / 3 + 400, " reported 400.3333333333333 container (0.0, 0.0, 390.0, 400.0) "},
    };
    make();
    controller->show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Without this pause a report would follow the previous one too closely and be held back,
        // and frames() would still describe the older height.
        clock->advance(1s);
        actions.resize(c.reported);
        EXPECT_TRUE(controller->frames().contains(QLatin1String(c.text)))
            << controller->frames().toStdString();
    }
}

// The counterpart of the fallback test: where the item does know its place, a press without a
// position opens the panel there and not at the top right.
TEST_F(StatusBarControllerTest, APressWithoutAPositionUsesTheItemsPlace) {
    make();
    tray->click(std::nullopt);
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(controller->panel().geometry(),
              PanelPlacement::place(QRectF(available), QRectF(tray->place), 420).frame);
}

TEST_F(StatusBarControllerTest, TheMenuOpensThePanelFirst) {
    make();
    // The menu the tray host was given, as the host shows it.
    ASSERT_NE(tray->menu, nullptr);
    const auto entries = tray->menu->actions();
    ASSERT_FALSE(entries.isEmpty());
    EXPECT_EQ(entries.first()->text(), QStringLiteral("Open Corvane"));
    entries.first()->trigger();
    EXPECT_TRUE(controller->panelVisible());
}

/// Runs in a process whose desktop has no screen (started by the case below); disabled elsewhere.
TEST_F(StatusBarControllerTest, DISABLED_WithNoScreenThePanelNeitherOpensNorCountsAsOpened) {
    // Makes sure the configuration from the parent test took effect. With a screen present, the
    // checks below would fail for a reason that has nothing to do with the controller.
    ASSERT_EQ(QGuiApplication::primaryScreen(), nullptr) << "the desktop has a screen";
    make();
    struct Case {
        const char* name;
        std::function<void()> open;
    };
    // Three ways to ask for the panel: from the application, by a press and from the menu. None
    // may count as an opening when there is no screen to place it on.
    const Case cases[] = {
        {"shown by the application", [this] { controller->show(); }},
        {"a press on the item", [this] { tray->click(QPoint(710, 10)); }},
        {"the menu's \"Open Corvane\"", [this] { tray->menu->actions().first()->trigger(); }},
    };
    for (const Case& c : cases) {
        // Keeps the cases apart in time, so that a press is not ignored merely because a guard
        // from an earlier attempt is still running.
        clock->advance(5s);
        c.open();
        EXPECT_FALSE(controller->panelVisible()) << c.name;
        EXPECT_FALSE(controller->everOpened()) << c.name;
        EXPECT_EQ(actions.opened(), 0) << c.name;
    }
}

/// An opening counts once the panel is placed on a screen and shows: where it found none, the
/// application still offers it where no tray shows, and still prepares the first opening.
TEST_F(StatusBarControllerTest, OnlyAnOpeningThatFoundAScreenCountsAsOpened) {
    // This half runs on the desktop of the test itself, which has a screen, and shows that
    // everOpened() does turn true there.
    make();
    EXPECT_FALSE(controller->everOpened());
    controller->show();
    EXPECT_TRUE(controller->everOpened());

    // The directory is deleted when this object goes out of scope, so it has to live until the
    // child process has finished.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile configuration(dir.filePath(QStringLiteral("no-screen.json")));
    ASSERT_TRUE(configuration.open(QIODevice::WriteOnly));
    configuration.write(R"({"screens": []})");
    // Closing writes out what is still buffered; the child could otherwise read an empty file.
    configuration.close();
    // The child gets a copy of this process's environment with just the platform replaced. A
    // platform plugin is chosen when the application starts, so a desktop without a screen needs a
    // process of its own.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"),
                       QStringLiteral("offscreen:configfile=") + configuration.fileName());
    // The name has to match the disabled test above exactly, so rename the two together. The macro
    // is needed because a fatal failure inside the helper would otherwise end the helper alone and
    // not this test.
    ASSERT_NO_FATAL_FAILURE(testing::expectChildTestPasses(
        environment, QStringLiteral("StatusBarControllerTest."
                                    "DISABLED_WithNoScreenThePanelNeitherOpensNorCountsAsOpened")));
}

}  // namespace
}  // namespace corvane
