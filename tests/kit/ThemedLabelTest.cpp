/*
 * Builds status-coloured labels on each background they may sit on, shows them, and measures the
 * ink and surface colours read back from the drawn window, not the colours the label was asked
 * for. The same widgets live through the switch between light and dark, so a label has to follow
 * the change after it was built. Text-coloured labels are checked by palette alone.
 */
#include "corvane/kit/ThemedLabel.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "corvane/kit/Card.h"
#include "corvane/kit/Surface.h"

#include "support/ui/AppearanceGrabs.h"
#include "support/ui/PanelColouredWindow.h"
#include "support/ui/TextInk.h"

namespace corvane::testing {
namespace {

/// A label in a status colour reads at 4.5:1 as drawn where it is put (the window, the panel, a
/// card on either), in light and dark, and stays a shade of its colour; one in the text colour
/// keeps that colour.
TEST(ThemedLabelTest, StatusColoursReadAsTextOnEverySurface) {
    const ThemeColor statuses[] = {ThemeColor::green, ThemeColor::orange, ThemeColor::red,
                                   ThemeColor::info, ThemeColor::off};
    const struct {
        const char* name;
        bool panel;
        bool card;
    } places[] = {
        {"window", false, false},
        {"card on the window", false, true},
        {"panel", true, false},
        {"card on the panel", true, true},
    };
    for (const auto& place : places) {
        std::unique_ptr<QWidget> top(place.panel ? static_cast<QWidget*>(new PanelColouredWindow)
                                                 : new QWidget);
        auto* column = new QVBoxLayout(top.get());
        column->setContentsMargins(12, 12, 12, 12);
        QWidget* host = top.get();
        // With a card, the labels go into the card's own layout; without one, host stays the top
        // widget and its layout is column. Either way host->layout() must exist before the label
        // loop uses it.
        if (place.card) {
            host = new Card(top.get());
            new QVBoxLayout(host);
            column->addWidget(host);
        }
        // Filled in the order of statuses, so index i names the same colour in both. The pointers
        // don't own: the labels are children of host and go with top.
        std::vector<ThemedLabel*> labels;
        for (const ThemeColor status : statuses) {
            auto* label = new ThemedLabel(QStringLiteral("Enter an address first."), status,
                                          Theme::font(12), host);
            host->layout()->addWidget(label);
            labels.push_back(label);
        }
        top->show();
        inLightAndDark([&](Appearance appearance) {
            // Read inside the callback, since the palette may differ between appearances.
            const QColor window = QApplication::palette().color(QPalette::Window);
            for (std::size_t i = 0; i < labels.size(); ++i) {
                SCOPED_TRACE(appearanceName(appearance).toStdString() + " " + place.name + " " +
                             std::to_string(static_cast<int>(statuses[i])));
                const auto read = readText(*top, *labels[i], labels[i]->text(), window);
                // A failed read leaves only this callback, skipping its remaining labels.
                ASSERT_TRUE(read.has_value());
                EXPECT_GE(read->contrast, 4.5) << read->ink.name().toStdString() << " on "
                                               << read->surface.name().toStdString();
                // The off colour is held to the contrast alone.
                if (statuses[i] != ThemeColor::off) {
                    EXPECT_TRUE(isShadeOf(read->ink, statuses[i]))
                        << read->ink.name().toStdString();
                }
            }
        });
    }
    inLightAndDark([&](Appearance) {
        // Built anew in each appearance and never shown.
        ThemedLabel plain(QStringLiteral("text"), ThemeColor::text, Theme::font(12));
        EXPECT_EQ(plain.palette().color(QPalette::WindowText), Theme::text());
    });
}

}  // namespace
}  // namespace corvane::testing
