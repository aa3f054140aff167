// The uptime strip: geometry, hover index, summary, and the colours it paints.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QSignalSpy>
#include <QtTest/QTest>

#include <cmath>
#include <limits>
#include <optional>

#include "corvane/detail/UptimeStrip.h"
#include "corvane/detail/UptimeTexts.h"
#include "support/ui/AppearanceGrabs.h"

namespace corvane::testing {
namespace {

using fernhold::UptimeState;
using StripStates = UptimeStrip::States;

// The rows pin the limits at both ends. The radius is 1 on a bar 4 high and stays at 2 from height
// 10 to 20, while the alert mark keeps a height of 2 on the lower bars and reaches 4 only at 20.
TEST(UptimeStripTest, CornerRadiusAndAlertBandFollowTheBarHeight) {
    struct Case {
        qreal height, radius, mark;
    };
    for (const Case& c : {Case{10, 2, 2}, Case{4, 1, 2}, Case{20, 2, 4}}) {
        EXPECT_DOUBLE_EQ(UptimeStrip::cornerRadius(c.height), c.radius) << c.height;
        EXPECT_DOUBLE_EQ(UptimeStrip::markHeight(c.height), c.mark) << c.height;
    }
}

// The strip is divided into equal shares, gaps included. At 240 points and 24 bars a share is 10,
// so 9.99 gives bar 0 and 10 gives bar 1. Positions outside the strip are held to bars 0 and 23,
// so a pointer on the edge still has a bar.
TEST(UptimeStripTest, HoverPicksTheBarByItsShareOfTheWidth) {
    struct Case {
        qreal x, width;
        int count;
        std::optional<int> index;
    };
    // NaN compares false with every number, so a range check alone may let it through, and
    // converting it to an int is undefined. It has to end as no index.
    const qreal nan = std::numeric_limits<qreal>::quiet_NaN();
    // With a width of 0 counted as 1, x = 5 lies past the right edge and gives the last bar. The
    // share for 1e12 is 1e11, too large for a 32-bit int, so the limit must apply before the
    // conversion.
    for (const Case& c : {
             Case{-5, 240, 24, 0},
             Case{0, 240, 24, 0},
             Case{9.99, 240, 24, 0},
             Case{10, 240, 24, 1},  // the gap after bar 0 belongs to a bar, never to none
             Case{239.9, 240, 24, 23},
             Case{240, 240, 24, 23},
             Case{1e12, 240, 24, 23},
             Case{5, 0, 24, 23},  // a strip not laid out yet measures 1 point
             Case{5, 240, 0, std::nullopt},
             Case{nan, 240, 24, std::nullopt},
         }) {
        EXPECT_EQ(UptimeStrip::hoverIndex(c.x, c.width, c.count), c.index)
            << c.x << " of " << c.width << " over " << c.count;
    }
}

TEST(UptimeStripTest, SummaryCountsOnlyRunningPeriodsAmongTheRecordedOnes) {
    // 20 up, 2 alert, 1 down and 1 unrecorded make 24 entries. The unrecorded one leaves the
    // total, giving 23, and alert does not count as running, giving 20.
    StripStates mixed(20, UptimeState::up);
    mixed.insert(mixed.end(), 2, UptimeState::alert);
    mixed.push_back(UptimeState::down);
    mixed.push_back(std::nullopt);
    struct Case {
        const char* name;
        StripStates states;
        QString summary;
    };
    for (const Case& c : {
             Case{"empty", {}, "No history yet"},
             Case{"nothing recorded", StripStates(24, std::nullopt), "No history yet"},
             Case{"mixed", mixed, "Running in 20 of 23 recorded periods"},
             Case{"all off", StripStates(3, UptimeState::off),
                  "Running in 0 of 3 recorded periods"},
         }) {
        EXPECT_EQ(uptimetexts::summary(c.states), c.summary) << c.name;
    }
}

TEST(UptimeStripTest, BarsShareTheWidthWithTheGapsBetween) {
    // 23 gaps of 2 take 46 of the 240 points, which leaves 194 / 24, about 8.08, for each bar.
    const auto rects = UptimeStrip::barRects(240, 24, 2, 10);
    // An assertion that stops the test, because the lines below index into the list.
    ASSERT_EQ(rects.size(), 24u);
    EXPECT_DOUBLE_EQ(rects.front().left(), 0);
    EXPECT_DOUBLE_EQ(rects.back().right(), 240);
    EXPECT_DOUBLE_EQ(rects[1].left() - rects[0].right(), 2);
    EXPECT_TRUE(UptimeStrip::barRects(240, 0, 2, 10).empty());
}

TEST(UptimeStripTest, HoverIsReportedAndClearedAndTheOtherBarsDim) {
    UptimeStrip strip;
    strip.resize(240, 10);
    strip.setStates(StripStates(24, UptimeState::up));
    strip.show();
    QSignalSpy changed(&strip, &UptimeStrip::hoveredChanged);
    // 35 of 240 points over 24 bars falls into the share from 30 to 40, which is bar 3.
    QTest::mouseMove(&strip, QPoint(35, 5));
    ASSERT_EQ(strip.hovered(), 3);
    // Only a lower bound, so a move that is reported more than once still passes.
    EXPECT_GE(changed.count(), 1);
    EXPECT_DOUBLE_EQ(UptimeStrip::opacity(3, strip.hovered()), 1.0);
    EXPECT_DOUBLE_EQ(UptimeStrip::opacity(4, strip.hovered()), UptimeStrip::dimmed);
    EXPECT_DOUBLE_EQ(UptimeStrip::opacity(4, std::nullopt), 1.0);

    // Sent by hand, so the result does not depend on where the real pointer is. sendEvent delivers
    // before it returns and does not take ownership, so the event can live on the stack.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&strip, &leave);
    EXPECT_EQ(strip.hovered(), std::nullopt);

    QTest::mouseMove(&strip, QPoint(239, 5));
    EXPECT_EQ(strip.hovered(), 23);
    strip.setStates({});  // fewer bars than the hovered index: nothing is hovered
    EXPECT_EQ(strip.hovered(), std::nullopt);
    // With no bars a new move must not bring an index back, and the accessible name falls back to
    // the text for an empty history.
    QTest::mouseMove(&strip, QPoint(30, 5));
    EXPECT_EQ(strip.hovered(), std::nullopt);
    EXPECT_EQ(strip.accessibleName(), "No history yet");
}

TEST(UptimeStripTest, PaintsEachStateInItsColourWithTheAlertBandOnTop) {
    const StripStates states{UptimeState::up, UptimeState::alert, UptimeState::off,
                             UptimeState::down, std::nullopt};
    for (bool dark : {false, true}) {
        const Appearance look = dark ? Appearance::dark : Appearance::light;
        // Set before the strip exists and kept until the end of the pass, so that construction and
        // painting both see the same appearance.
        ScopedAppearance appearance(look);
        ASSERT_EQ(Theme::appearance(), look);
        UptimeStrip strip;
        strip.setStates(states);
        strip.setBarHeight(20);  // a band 4 high, so its middle is clear of the anti-aliased edge
        // Five bars of 40 and four gaps of 2 make 208 points, which puts the bar edges on whole
        // pixels and keeps blended colours out of the samples.
        strip.resize(5 * 40 + 4 * 2, 20);
        QImage image(strip.size(), QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels, and the gap check at the end needs a transparent
        // start.
        image.fill(Qt::transparent);
        // Empty flags replace the default ones, which would also draw the window background and
        // fill the gaps.
        strip.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
        const auto rects = UptimeStrip::barRects(strip.width(), 5, 2, 20);

        auto pixel = [&](int bar, qreal y) {
            return image.pixelColor(
                QPoint(static_cast<int>(rects[static_cast<std::size_t>(bar)].center().x()),
                       static_cast<int>(y)));
        };
        // Allows 2 steps per channel, since translucent colours are rounded when they are stored
        // premultiplied and converted back.
        auto same = [](QColor a, QColor b) {
            return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 &&
                   std::abs(a.blue() - b.blue()) <= 2 && std::abs(a.alpha() - b.alpha()) <= 2;
        };
        const QColor green = Theme::color(ThemeColor::green, look);
        EXPECT_TRUE(same(pixel(0, 10), green)) << dark;
        EXPECT_TRUE(same(pixel(0, 2), green)) << "no band on a running bar";
        EXPECT_TRUE(same(pixel(1, 10), green)) << dark;
        EXPECT_TRUE(same(pixel(1, 2), Theme::color(ThemeColor::orange, look))) << dark;
        // The band covers rows 0 to 3, so row 2 samples it and row 5 lies just below.
        EXPECT_TRUE(same(pixel(1, 5), green)) << "the band is 4 high";
        EXPECT_TRUE(same(pixel(2, 10), UptimeStrip::fill(UptimeState::off, look))) << dark;
        EXPECT_NEAR(pixel(2, 10).alphaF(), UptimeStrip::offOpacity, 0.02);
        EXPECT_TRUE(same(pixel(3, 10), Theme::color(ThemeColor::red, look))) << dark;
        EXPECT_TRUE(same(pixel(4, 10), Theme::color(ThemeColor::card, look))) << dark;
        // The gap between two bars stays clear.
        EXPECT_EQ(image.pixelColor(QPoint(static_cast<int>(rects[0].right() + 1), 10)).alpha(), 0);
    }
}

}  // namespace
}  // namespace corvane::testing
