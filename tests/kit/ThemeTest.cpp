#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "corvane/kit/Theme.h"
#include "support/core/Fakes.h"

using corvane::Appearance;
using corvane::SystemColor;
using corvane::Theme;
using corvane::ThemeColor;

namespace {

QPalette windowPalette(QColor window) {
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::All, QPalette::Window, window);
    return palette;
}

// Restores the application palette after each case.
class ThemeTest : public ::testing::Test {
protected:
    void TearDown() override { QApplication::setPalette(saved_); }
    QPalette saved_ = QApplication::palette();
};

TEST_F(ThemeTest, JudgesAppearanceFromWindowLightness) {
    struct Case {
        QColor window;
        Appearance expected;
    };
    const Case cases[] = {
        {QColor(255, 255, 255), Appearance::light}, {QColor(239, 239, 239), Appearance::light},
        {QColor(140, 140, 140), Appearance::light}, {QColor(110, 110, 110), Appearance::dark},
        {QColor(49, 54, 59), Appearance::dark},     {QColor(0, 0, 0), Appearance::dark},
        {QColor(20, 30, 80), Appearance::dark},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Theme::appearanceOf(windowPalette(c.window)), c.expected)
            << c.window.name().toStdString();
    }
}

TEST_F(ThemeTest, TextStandsOutFromThePanelInBothAppearances) {
    for (Appearance a : {Appearance::light, Appearance::dark}) {
        QColor panel = Theme::color(ThemeColor::panel, a);
        for (ThemeColor ink : {ThemeColor::text, ThemeColor::secondary}) {
            QColor text = Theme::color(ink, a);
            if (a == Appearance::light) {
                EXPECT_LT(text.lightnessF(), 0.3);
                EXPECT_GT(panel.lightnessF(), 0.9);
            } else {
                EXPECT_GT(text.lightnessF(), 0.7);
                EXPECT_LT(panel.lightnessF(), 0.2);
            }
        }
        // Secondary is fainter than primary, and the fills are fainter still.
        EXPECT_GT(Theme::color(ThemeColor::text, a).alphaF(),
                  Theme::color(ThemeColor::secondary, a).alphaF());
        EXPECT_LT(Theme::color(ThemeColor::card, a).alphaF(), 0.2);
        EXPECT_LT(Theme::color(ThemeColor::divider, a).alphaF(), 0.2);
        // The panel lets 18 percent of what lies behind it show through.
        EXPECT_NEAR(panel.alphaF(), 0.82, 0.002);
    }
}

TEST_F(ThemeTest, StateColoursAreTheSystemColoursOfTheSameAppearance) {
    struct Case {
        ThemeColor theme;
        SystemColor system;
    };
    const Case cases[] = {
        {ThemeColor::green, SystemColor::green}, {ThemeColor::orange, SystemColor::orange},
        {ThemeColor::red, SystemColor::red},     {ThemeColor::off, SystemColor::gray},
        {ThemeColor::info, SystemColor::blue},
    };
    for (Appearance a : {Appearance::light, Appearance::dark}) {
        for (const Case& c : cases) {
            EXPECT_EQ(Theme::color(c.theme, a), Theme::system(c.system, a));
        }
    }
}

TEST_F(ThemeTest, EveryColourHasItsOwnShadeInLightAndDark) {
    for (int i = 0; i <= static_cast<int>(ThemeColor::info); ++i) {
        auto which = static_cast<ThemeColor>(i);
        EXPECT_NE(Theme::color(which, Appearance::light), Theme::color(which, Appearance::dark))
            << i;
    }
    for (int i = 0; i <= static_cast<int>(SystemColor::gray); ++i) {
        auto which = static_cast<SystemColor>(i);
        QColor light = Theme::system(which, Appearance::light);
        EXPECT_NE(light, Theme::system(which, Appearance::dark)) << i;
        EXPECT_EQ(light.alpha(), 255) << i;
        for (int j = 0; j < i; ++j) {
            EXPECT_NE(light, Theme::system(static_cast<SystemColor>(j), Appearance::light))
                << i << " " << j;
        }
    }
}

TEST_F(ThemeTest, FollowsAPaletteSwitchWithoutRestart) {
    QApplication::setPalette(windowPalette(QColor(246, 246, 246)));
    QSignalSpy flips(Theme::instance(), &Theme::appearanceChanged);
    ASSERT_EQ(Theme::appearance(), Appearance::light);
    EXPECT_EQ(Theme::text(), Theme::color(ThemeColor::text, Appearance::light));

    QApplication::setPalette(windowPalette(QColor(36, 36, 38)));
    EXPECT_EQ(Theme::appearance(), Appearance::dark);
    EXPECT_EQ(Theme::text(), Theme::color(ThemeColor::text, Appearance::dark));
    EXPECT_EQ(Theme::card(), Theme::color(ThemeColor::card, Appearance::dark));
    ASSERT_TRUE(corvane::testing::spinUntil([&] { return flips.count() == 1; }));
    EXPECT_EQ(flips.at(0).at(0).value<Appearance>(), Appearance::dark);

    // Another dark palette is no flip.
    QApplication::setPalette(windowPalette(QColor(20, 20, 20)));
    corvane::testing::deliverPosted();
    EXPECT_EQ(flips.count(), 1);
}

QPalette schemePalette(QColor window, QColor highlight) {
    QPalette palette = windowPalette(window);
    palette.setColor(QPalette::All, QPalette::Highlight, highlight);
    return palette;
}

TEST_F(ThemeTest, TheAccentStandsOutOnEverySurfaceOfCommonSchemes) {
    using corvane::AccentUse;
    struct Case {
        const char* name;
        QPalette palette;
        bool keepsHighlight;  // the scheme's highlight is legible as text on a card
    };
    const Case cases[] = {
        {"Fusion light", schemePalette(QColor(239, 239, 239), QColor(48, 140, 198)), false},
        {"Fusion dark", schemePalette(QColor(53, 53, 53), QColor(42, 130, 218)), false},
        {"Adwaita dark", schemePalette(QColor(53, 53, 53), QColor(21, 83, 158)), false},
        {"Breeze dark", schemePalette(QColor(42, 46, 50), QColor(61, 174, 233)), true},
        {"dark, light highlight", schemePalette(QColor(30, 30, 30), QColor(255, 200, 90)), true},
        {"light, dark highlight", schemePalette(QColor(250, 250, 250), QColor(20, 60, 140)), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QColor highlight = c.palette.color(QPalette::Active, QPalette::Highlight);
        for (ThemeColor surface : {ThemeColor::panel, ThemeColor::card}) {
            const QColor below = Theme::surfaceOf(c.palette, surface);
            const QColor text = Theme::accentOf(c.palette, AccentUse::text, surface);
            const QColor mark = Theme::accentOf(c.palette, AccentUse::mark, surface);
            EXPECT_GE(Theme::contrast(text, below), 4.5);
            EXPECT_GE(Theme::contrast(mark, below), 3.0);
            // The desktop's own choice is kept wherever it is legible.
            if (Theme::contrast(highlight, below) >= 4.5) {
                EXPECT_EQ(text, highlight);
            } else {
                EXPECT_EQ(text, Theme::accentBlue(Theme::appearanceOf(c.palette)));
            }
            if (Theme::contrast(highlight, below) >= 3.0) {
                EXPECT_EQ(mark, highlight);
            }
        }
        EXPECT_EQ(Theme::accentOf(c.palette, AccentUse::text, ThemeColor::card) == highlight,
                  c.keepsHighlight);
    }
    // The application palette is followed at paint time.
    QApplication::setPalette(cases[2].palette);
    EXPECT_EQ(Theme::accent(), Theme::accentBlue(Appearance::dark));
    QApplication::setPalette(cases[3].palette);
    EXPECT_EQ(Theme::accent(), QColor(61, 174, 233));
}

TEST_F(ThemeTest, DestructiveTextStaysRedAndLegibleOnEverySurface) {
    struct Case {
        const char* name;
        QColor surface;
        bool keepsRed;  // the theme's own red is legible there already
    };
    const Case cases[] = {
        {"white", Qt::white, false},
        {"light button face", QColor(239, 239, 239), false},
        {"dark button face", QColor(48, 48, 48), false},
        {"dark grey", QColor(90, 90, 90), false},
        {"black", Qt::black, true},
        {"dark window", QColor(30, 30, 30), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QColor red = Theme::destructiveOn(c.surface);
        EXPECT_GE(Theme::contrast(red, c.surface), 4.5);
        EXPECT_EQ(red.alpha(), 255);
        // Still read as red: its hue is red's and it is not washed out to grey.
        const int hue = red.hslHue();
        EXPECT_TRUE(hue <= 12 || hue >= 348) << hue;
        EXPECT_GT(red.hslSaturation(), 100);
        const bool kept = red == Theme::red() ||
                          red == Theme::color(ThemeColor::red, Appearance::light) ||
                          red == Theme::color(ThemeColor::red, Appearance::dark);
        EXPECT_EQ(kept, c.keepsRed);
    }
    // Several shades at once, as a push button's face shows them from top to bottom, at rest,
    // under the pointer and pressed: legible on each, and still red.
    const std::vector<QColor> faces[] = {
        {QColor(253, 253, 253), QColor(244, 244, 244), QColor(237, 237, 237),
         QColor(219, 219, 219)},
        {QColor(71, 71, 71), QColor(64, 64, 64), QColor(58, 58, 58), QColor(54, 54, 54)},
    };
    for (const std::vector<QColor>& shades : faces) {
        SCOPED_TRACE(shades.front().name().toStdString());
        const QColor red = Theme::destructiveOn(shades);
        for (const QColor& shade : shades) {
            EXPECT_GE(Theme::contrast(red, shade), 4.5) << shade.name().toStdString();
        }
        const int hue = red.hslHue();
        EXPECT_TRUE(hue <= 12 || hue >= 348) << hue;
        // No darker (or lighter) than the worst of the shades asks for.
        const QColor worst = shades.front().lightnessF() > 0.5 ? shades.back() : shades.front();
        EXPECT_EQ(red, Theme::destructiveOn(worst));
    }
    // On the theme's own surfaces, in either appearance.
    for (const QColor window : {QColor(239, 239, 239), QColor(30, 30, 30)}) {
        QApplication::setPalette(windowPalette(window));
        for (ThemeColor surface :
             {ThemeColor::panel, ThemeColor::card, ThemeColor::selectedTab, ThemeColor::divider}) {
            const QColor below = Theme::surfaceOf(QApplication::palette(), surface);
            EXPECT_GE(Theme::contrast(Theme::destructive(surface), below), 4.5)
                << window.name().toStdString() << " " << static_cast<int>(surface);
        }
    }
}

/// Text in a status colour reads at 4.5:1 on the surface below it and keeps the colour's hue;
/// it is the colour itself where that reads already, and no darker (or lighter) than needed.
TEST_F(ThemeTest, StatusTextIsAShadeOfItsColourThatReads) {
    struct Status {
        ThemeColor colour;
        int hue;  // of the light shade, in degrees
    };
    const Status statuses[] = {
        {ThemeColor::green, 128}, {ThemeColor::orange, 35}, {ThemeColor::red, 3},
        {ThemeColor::info, 211},  {ThemeColor::off, -1},
    };
    for (const QColor window : {QColor(239, 239, 239), QColor(30, 30, 30)}) {
        QApplication::setPalette(windowPalette(window));
        const Appearance appearance = Theme::appearance();
        for (ThemeColor surface : {ThemeColor::panel, ThemeColor::card}) {
            const QColor below = Theme::surfaceOf(QApplication::palette(), surface);
            for (const Status& status : statuses) {
                SCOPED_TRACE(window.name().toStdString() + " surface " +
                             std::to_string(static_cast<int>(surface)) + " colour " +
                             std::to_string(static_cast<int>(status.colour)));
                const QColor own = Theme::color(status.colour, appearance);
                const QColor text = Theme::statusText(status.colour, surface);
                EXPECT_EQ(text, Theme::statusText(status.colour, below));
                EXPECT_GE(Theme::contrast(text, below), 4.5) << text.name().toStdString();
                EXPECT_EQ(text.alpha(), 255);
                // (With a small margin over 4.5 kept against the rounding of drawn surfaces.)
                if (Theme::contrast(own, below) >= 4.6) {
                    EXPECT_EQ(text, own);
                } else {
                    // Darkened (or lightened) just enough, not to black or white.
                    EXPECT_LT(Theme::contrast(text, below), 5.0);
                }
                if (status.hue >= 0) {
                    int apart = std::abs(text.hsvHue() - status.hue);
                    apart = std::min(apart, 360 - apart);
                    EXPECT_LE(apart, 12) << text.hsvHue();
                    EXPECT_GT(text.hsvSaturationF(), 0.4);
                }
            }
            // Other colours are no status: they come back as they are.
            for (ThemeColor other : {ThemeColor::text, ThemeColor::secondary}) {
                EXPECT_EQ(Theme::statusText(other, surface), Theme::color(other));
            }
        }
    }
    // Several surfaces at once: legible on each, and as dark as the worst of them asks.
    const std::vector<QColor> light = {QColor(252, 252, 252), QColor(239, 239, 239),
                                       QColor(227, 227, 227)};
    const QColor green = Theme::statusText(ThemeColor::green, light);
    for (const QColor& surface : light) {
        EXPECT_GE(Theme::contrast(green, surface), 4.5) << surface.name().toStdString();
    }
    EXPECT_EQ(green, Theme::statusText(ThemeColor::green, light.back()));
    // The destructive red is the status text of red.
    EXPECT_EQ(Theme::destructiveOn(light), Theme::statusText(ThemeColor::red, light));
}

TEST_F(ThemeTest, ContrastFollowsRelativeLuminance) {
    EXPECT_NEAR(Theme::contrast(Qt::black, Qt::white), 21.0, 1e-6);
    EXPECT_NEAR(Theme::contrast(Qt::white, Qt::white), 1.0, 1e-6);
    EXPECT_NEAR(Theme::contrast(QColor(118, 118, 118), Qt::white), 4.54, 0.01);
    // A translucent colour counts as laid over its background.
    EXPECT_NEAR(Theme::contrast(QColor(0, 0, 0, 0), Qt::white), 1.0, 1e-6);
}

/// What a platform theme does to the fonts after the application has set its own: controls still
/// take the theme's control font afterwards, those that exist already and those made later, and
/// code takes a family whose pitch is really fixed. (The settings window's test runs real platform
/// themes.)
TEST_F(ThemeTest, ControlsAndCodeKeepTheThemesFontsUnderAPlatformFont) {
    const QFont before = QApplication::font();
    const QFont large(QStringLiteral("DejaVu Serif"), 20);
    QApplication::setFont(large);
    Theme::applyControlFonts();
    const QFontInfo control(Theme::font(Theme::controlTextSize));
    struct Change {
        const char* name;
        std::function<void()> apply;
    };
    const Change changes[] = {
        {"as set by the application", [] {}},
        // qt6ct sets its font once the event loop runs: the font by itself, and the fonts by
        // class dropped with it even when the font is the same.
        {"a platform font", [&] { QApplication::setFont(large); }},
        {"the same font again", [] { QApplication::setFont(QApplication::font()); }},
        // Fonts by class, as a platform theme gives menus, buttons and item views.
        {"fonts by class",
         [&] {
             for (const char* kind : {"QMenu", "QPushButton", "QAbstractItemView", "QListView",
                                      "QLineEdit", "QComboBox", "QAbstractSpinBox"}) {
                 QApplication::setFont(large, kind);
             }
         }},
        {"a new style", [] { QApplication::setStyle(QStringLiteral("Fusion")); }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        QLineEdit earlier;
        QListWidget earlierList;
        change.apply();
        corvane::testing::deliverPosted();
        QLineEdit field;
        QComboBox combo;
        combo.addItem(QStringLiteral("Daily"));
        QDoubleSpinBox spin;
        QPushButton button(QStringLiteral("Replace Token…"));
        QListWidget list;
        QMenu menu;
        const struct {
            const char* name;
            QWidget* widget;
        } controls[] = {{"text field", &field},
                        {"combo box", &combo},
                        {"combo box list", combo.view()},
                        {"spin box", &spin},
                        {"push button", &button},
                        {"list", &list},
                        {"menu", &menu},
                        {"earlier text field", &earlier},
                        {"earlier list", &earlierList}};
        for (const auto& c : controls) {
            c.widget->ensurePolished();  // as before the first show
            const QFontInfo shown(c.widget->font());
            EXPECT_EQ(shown.pixelSize(), control.pixelSize()) << c.name;
            EXPECT_EQ(shown.family().toStdString(), control.family().toStdString()) << c.name;
        }
        for (qreal size : {11.0, 13.0}) {
            const QFontInfo code(Theme::monoFont(size, QFont::Medium));
            EXPECT_TRUE(code.fixedPitch()) << code.family().toStdString();
            EXPECT_EQ(code.pixelSize(), static_cast<int>(size));
        }
    }
    QApplication::setFont(before);
    corvane::testing::deliverPosted();
}

TEST_F(ThemeTest, FontSizesAreLayoutPoints) {
    for (int size : {9, 11, 12, 14}) {
        EXPECT_EQ(QFontInfo(Theme::font(size)).pixelSize(), size);
    }
    EXPECT_EQ(Theme::font(12, QFont::DemiBold).weight(), QFont::DemiBold);
}

}  // namespace
