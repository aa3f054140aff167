#include "corvane/kit/ThemedLabel.h"

#include <QApplication>
#include <QPalette>

#include <gtest/gtest.h>

#include <string>

#include "support/ui/AppearanceGrabs.h"
#include "support/ui/TextInk.h"

namespace corvane::testing {
namespace {

/// A label in a status colour reads at 4.5:1 as drawn on every surface a label stands on (the
/// window, the panel, a card on either), in light and dark, and stays a shade of its colour; one
/// in the text colour keeps that colour.
TEST(ThemedLabelTest, StatusColoursReadAsTextOnEverySurface) {
    const ThemeColor statuses[] = {ThemeColor::green, ThemeColor::orange, ThemeColor::red,
                                   ThemeColor::info, ThemeColor::off};
    inLightAndDark([&](Appearance appearance) {
        const QPalette palette = QApplication::palette();
        const QColor window = palette.color(QPalette::Window);
        const QColor panel = Theme::surfaceOf(palette, ThemeColor::panel);
        const struct {
            const char* name;
            QColor surface;
        } surfaces[] = {
            {"window", window},
            {"card on the window", Theme::over(Theme::card(), window)},
            {"panel", panel},
            {"card on the panel", Theme::surfaceOf(palette, ThemeColor::card)},
        };
        for (const ThemeColor status : statuses) {
            ThemedLabel label(QStringLiteral("Enter an address first."), status, Theme::font(12));
            label.adjustSize();
            for (const auto& s : surfaces) {
                SCOPED_TRACE(appearanceName(appearance).toStdString() + " " + s.name + " " +
                             std::to_string(static_cast<int>(status)));
                const auto read = readText(label, label, label.text(), s.surface);
                ASSERT_TRUE(read.has_value());
                EXPECT_GE(read->contrast, 4.5) << read->ink.name().toStdString() << " on "
                                               << read->surface.name().toStdString();
                if (status != ThemeColor::off) {
                    EXPECT_TRUE(isShadeOf(read->ink, status)) << read->ink.name().toStdString();
                }
            }
        }
        ThemedLabel plain(QStringLiteral("text"), ThemeColor::text, Theme::font(12));
        EXPECT_EQ(plain.palette().color(QPalette::WindowText), Theme::text());
    });
}

}  // namespace
}  // namespace corvane::testing
