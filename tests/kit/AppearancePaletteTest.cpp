/*
 * Checks the light and dark palettes from appearancePalette against Theme, first as plain values
 * and then installed on the application. As a value, a palette must be judged as the appearance it
 * was asked for and keep its text legible on its surfaces. Installed, it must make Theme signal
 * real changes only. The application palette is shared by the whole process, so the fixture copies
 * it on construction and restores it after each test.
 */
#include "corvane/kit/AppearancePalette.h"

#include <QApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace corvane {
namespace {

class AppearancePaletteTest : public ::testing::Test {
protected:
    void TearDown() override { QApplication::setPalette(saved_); }
    QPalette saved_ = QApplication::palette();
};

TEST_F(AppearancePaletteTest, EachPaletteIsJudgedAsItsAppearanceAndReadsWell) {
    for (Appearance appearance : {Appearance::light, Appearance::dark}) {
        SCOPED_TRACE(static_cast<int>(appearance));
        const QPalette palette = appearancePalette(appearance);
        EXPECT_EQ(Theme::appearanceOf(palette), appearance);
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            for (auto [text, surface] :
                 {std::pair{QPalette::WindowText, QPalette::Window},
                  std::pair{QPalette::Text, QPalette::Base},
                  std::pair{QPalette::ButtonText, QPalette::Button},
                  std::pair{QPalette::HighlightedText, QPalette::Highlight}}) {
                EXPECT_GE(
                    Theme::contrast(palette.color(group, text), palette.color(group, surface)), 3.0)
                    << text << " on " << surface;
            }
        }
        // Disabled text stands apart from enabled text.
        EXPECT_NE(palette.color(QPalette::Disabled, QPalette::Text),
                  palette.color(QPalette::Active, QPalette::Text));
    }
}

TEST_F(AppearancePaletteTest, SwitchingThemFlipsTheThemeOncePerChange) {
    QApplication::setPalette(appearancePalette(Appearance::light));
    // Attached after the light palette is installed, so that first switch is not counted.
    QSignalSpy flips(Theme::instance(), &Theme::appearanceChanged);
    QApplication::setPalette(appearancePalette(Appearance::dark));
    // A repeat of the current appearance stays silent: the three calls below the spy give two
    // signals, dark and then light.
    QApplication::setPalette(appearancePalette(Appearance::dark));
    QApplication::setPalette(appearancePalette(Appearance::light));
    ASSERT_EQ(flips.size(), 2);
    EXPECT_EQ(flips.at(0).at(0).value<Appearance>(), Appearance::dark);
    EXPECT_EQ(flips.at(1).at(0).value<Appearance>(), Appearance::light);
    EXPECT_EQ(Theme::appearance(), Appearance::light);
}

}  // namespace
}  // namespace corvane
