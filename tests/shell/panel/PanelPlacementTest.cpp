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
QRectF bottomIcon(double centreX) {
    return QRectF(centreX - 15, 868, 30, 24);
}

TEST(PanelPlacementTest, Table) {
    struct Case {
        const char* name;
        QRectF area;
        QRectF anchor;
        double wanted;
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

TEST(PanelPlacementTest, ScreenHeightOverrideText) {
    EXPECT_EQ(PanelPlacement::parseScreenHeight(QStringLiteral("600")), 600.0);
    EXPECT_EQ(PanelPlacement::parseScreenHeight(QStringLiteral("612.5")), 612.5);
    EXPECT_EQ(PanelPlacement::parseScreenHeight(QStringLiteral("tall")), std::nullopt);
    EXPECT_EQ(PanelPlacement::parseScreenHeight(QString()), std::nullopt);
    EXPECT_EQ(PanelPlacement::parseScreenHeight(QStringLiteral("inf")), std::nullopt);
}

}  // namespace
}  // namespace corvane
