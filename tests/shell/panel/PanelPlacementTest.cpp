/*
 * Checks the arithmetic that turns a usable screen area, an anchor and a wanted height into the
 * panel's frame. The expected frames are 390 px wide, centred on the anchor and kept 8 px from the
 * sides of the area; the panel opens away from the edge the anchor is near, with a 5 px gap where
 * the area allows it. A second table adds the bar that holds the press, and the last test covers
 * reading a height override from text.
 */
#include "corvane/shell/panel/PanelPlacement.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

// A 1440 x 900 screen. With the tray at the top, a 25 px bar holds the tray icon, 30 px wide,
// centred at the given x; with the tray at the bottom, a 40 px bar at the bottom holds it.
const QRectF topArea(0, 25, 1440, 875);
const QRectF bottomArea(0, 0, 1440, 860);
QRectF topIcon(double centreX) {
    return QRectF(centreX - 15, 0, 30, 25);
}
// The icon spans y 868 to 892, inside the bar and so wholly below the usable area, which ends at
// 860.
QRectF bottomIcon(double centreX) {
    return QRectF(centreX - 15, 868, 30, 24);
}

// Under an icon centred at 1000, x is 1000 - 195 = 805 and y is 25 + 5 = 30. At 1420 the centred x
// would be 1225, so it is held at 1440 - 8 - 390 = 1042. With the tray at the bottom, a 5 px gap
// above the icon would end at 863, so the panel ends at the area's edge instead: 860 - 420 = 440.
TEST(PanelPlacementTest, Table) {
    struct Case {
        const char* name;
        QRectF area;
        QRectF anchor;
        double wanted;
        // Replaces the height of the area while its top stays: 600 from y 25 ends at 625, and 8 px
        // less leaves 587 below y 30. It limits the panel but does not stretch it, so a wanted 300
        // stays 300.
        std::optional<double> override;
        QRect frame;
        double screenHeight;
    };
    const Case cases[] = {
        {"under the icon", topArea, topIcon(1000), 420, {}, QRect(805, 30, 390, 420), 875},
        {"kept off the right edge",
         topArea,
         topIcon(1420),
         420,
         {},
         QRect(1042, 30, 390, 420),
         875},
        {"kept off the left edge", topArea, topIcon(100), 420, {}, QRect(8, 30, 390, 420), 875},
        {"taller than the screen stops 8 px above its bottom",
         topArea,
         topIcon(1000),
         1000,
         {},
         QRect(805, 30, 390, 862),
         875},
        {"half a pixel rounds away from zero",
         topArea,
         topIcon(1000),
         412.5,
         {},
         QRect(805, 30, 390, 413),
         875},
        {"screen height override keeps the top of the area", topArea, topIcon(1000), 1000, 600,
         QRect(805, 30, 390, 587), 600},
        {"override shorter than wanted leaves wanted alone", topArea, topIcon(1000), 300, 600,
         QRect(805, 30, 390, 300), 600},
        {"bottom tray opens upwards",
         bottomArea,
         bottomIcon(1000),
         420,
         {},
         QRect(805, 440, 390, 420),
         860},
        {"bottom tray, taller than the screen",
         bottomArea,
         bottomIcon(1000),
         1000,
         {},
         QRect(805, 8, 390, 852),
         860},
        {"bottom tray at the right edge",
         bottomArea,
         bottomIcon(1430),
         420,
         {},
         QRect(1042, 440, 390, 420),
         860},
        {"cursor point inside the top bar",
         topArea,
         QRectF(700, 10, 0, 0),
         420,
         {},
         QRect(505, 25, 390, 420),
         875},
        {"no anchor known: top right",
         topArea,
         PanelPlacement::topRightAnchor(topArea),
         420,
         {},
         QRect(1042, 30, 390, 420),
         875},
        {"second screen to the right",
         QRectF(1440, 25, 1920, 1055),
         QRectF(3000, 0, 24, 25),
         420,
         {},
         QRect(2817, 30, 390, 420),
         1055},
    };
    for (const Case& c : cases) {
        PanelPlacement placement = PanelPlacement::place(c.area, c.anchor, c.wanted, c.override);
        EXPECT_EQ(placement.frame, c.frame) << c.name;
        EXPECT_EQ(placement.screenHeight, c.screenHeight) << c.name;
    }
}

// A bar counts only if it lies flat and holds the press; it then takes the place of the press as
// the vertical anchor, and the area shrinks to what it leaves. Above the bottom bar the panel ends
// at 756 - 5 = 751, so 420 px start at 331. Otherwise the press itself is the anchor: at y 780 the
// panel ends at 775 and starts at 355.
TEST(PanelPlacementTest, ThePanelKeepsClearOfTheBarHoldingThePress) {
    // A 1280 x 800 screen whose panels are left inside the usable area (no window manager marks
    // them off), and a press reported somewhere inside a 44 px bar.
    const QRectF screen(0, 0, 1280, 800);
    const QRectF bottomBar(0, 756, 1280, 44);
    const QRectF topBar(0, 0, 1280, 28);
    struct Case {
        const char* name;
        QRectF area;
        QPointF press;
        double wanted;
        std::optional<QRectF> bar;
        QRect frame;
        double screenHeight;
    };
    const Case cases[] = {
        {"above a bottom bar", screen, {1000, 780}, 420, bottomBar, QRect(805, 331, 390, 420), 756},
        {"a tall panel above a bottom bar stays inside what the bar leaves",
         screen,
         {1000, 780},
         900,
         bottomBar,
         QRect(805, 8, 390, 743),
         756},
        {"below a top bar", screen, {1000, 12}, 420, topBar, QRect(805, 33, 390, 420), 772},
        {"a tall panel below a top bar",
         screen,
         {1000, 12},
         900,
         topBar,
         QRect(805, 33, 390, 759),
         772},
        {"a bar that does not hold the press is left out",
         screen,
         {1000, 400},
         420,
         bottomBar,
         QRect(805, 405, 390, 387),
         800},
        {"an upright bar at the side is left out",
         screen,
         {20, 780},
         420,
         QRectF(0, 0, 40, 800),
         QRect(8, 355, 390, 420),
         800},
        {"without the bar, the press's own point",
         screen,
         {1000, 780},
         420,
         std::nullopt,
         QRect(805, 355, 390, 420),
         800},
        {"a work area that already leaves the bar out",
         QRectF(0, 0, 1280, 756),
         {1000, 780},
         420,
         bottomBar,
         QRect(805, 331, 390, 420),
         756},
    };
    for (const Case& c : cases) {
        // The press becomes an anchor without size, so its centre and edges are all the same
        // point.
        const PanelPlacement placement =
            PanelPlacement::place(c.area, QRectF(c.press, QSizeF(0, 0)), c.wanted, {}, c.bar);
        EXPECT_EQ(placement.frame, c.frame) << c.name;
        EXPECT_EQ(placement.screenHeight, c.screenHeight) << c.name;
        // The same conditions as for a bar that counts. The upright bar has to be excluded,
        // because that panel spans x 8 to 398 and does overlap it.
        if (c.bar && c.bar->width() > c.bar->height() && c.bar->contains(c.press)) {
            EXPECT_FALSE(QRectF(placement.frame).intersects(*c.bar)) << c.name;
        }
    }
}

TEST(PanelPlacementTest, ScreenHeightOverrideText) {
    EXPECT_EQ(PanelPlacement::parseScreenHeight(QStringLiteral("600")), 600.0);
    EXPECT_EQ(PanelPlacement::parseScreenHeight(QStringLiteral("612.5")), 612.5);
    EXPECT_EQ(PanelPlacement::parseScreenHeight(QStringLiteral("tall")), std::nullopt);
    EXPECT_EQ(PanelPlacement::parseScreenHeight(QString()), std::nullopt);
    EXPECT_EQ(PanelPlacement::parseScreenHeight(QStringLiteral("inf")), std::nullopt);
}

}  // namespace
}  // namespace corvane
