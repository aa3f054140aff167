// How the project page looks: the remove button's red on its face, and the whole page in light
// and dark with costs on and off.

#include <QImage>
#include <QPushButton>

#include <gtest/gtest.h>

#include "corvane/core/AppSettings.h"
#include "corvane/kit/Theme.h"
#include "settings/ProjectFormCases.h"
#include "settings/ProjectFormFixture.h"
#include "support/ui/AppearanceGrabs.h"
#include "support/ui/Parts.h"

namespace corvane::testing {
namespace {

using fernhold::Decimal;

class ProjectFormLook : public ProjectFormFixture {};

/// "Remove Project…" stays red and legible, as accent texts are: 4.5:1 against the face the style
/// really paints under its letters (found by grabbing the button with its text and without it), at
/// rest, under the pointer and pressed, in light and dark.
TEST_F(ProjectFormLook, TheRemoveButtonsRedReadsOnItsFaceInLightAndDark) {
    auto form = page();
    QPushButton* remove = findPart<QPushButton>(*form, "removeButton");
    remove->setFixedSize(remove->size());  // the same face with its text and without it
    const QString text = remove->text();
    struct State {
        const char* name;
        bool hovered;
        bool pressed;
    };
    const State states[] = {
        {"at rest", false, false}, {"under the pointer", true, false}, {"pressed", false, true}};
    inLightAndDark([&](Appearance appearance) {
        for (const State& state : states) {
            SCOPED_TRACE(appearanceName(appearance).toStdString() + ", " + state.name);
            remove->setAttribute(Qt::WA_UnderMouse, state.hovered);
            remove->setDown(state.pressed);
            const QImage drawn = remove->grab().toImage();
            remove->setText(QString());
            const QImage face = remove->grab().toImage();
            remove->setText(text);
            ASSERT_EQ(drawn.size(), face.size());

            const QColor ink = remove->palette().color(QPalette::ButtonText);
            int letters = 0;
            double weakest = 21;
            QColor weakestFace;
            for (int y = 0; y < face.height(); ++y) {
                for (int x = 0; x < face.width(); ++x) {
                    if (drawn.pixel(x, y) == face.pixel(x, y)) {
                        continue;
                    }
                    ++letters;
                    const double ratio = Theme::contrast(ink, face.pixelColor(x, y));
                    if (ratio < weakest) {
                        weakest = ratio;
                        weakestFace = face.pixelColor(x, y);
                    }
                }
            }
            EXPECT_GT(letters, 100);
            EXPECT_GE(weakest, 4.5)
                << ink.name().toStdString() << " on " << weakestFace.name().toStdString();
            const int hue = ink.hslHue();
            EXPECT_TRUE(hue <= 12 || hue >= 348) << hue;
        }
        remove->setAttribute(Qt::WA_UnderMouse, false);
        remove->setDown(false);
    });
}

TEST_F(ProjectFormLook, LooksRightInLightAndDarkWithCostsOnAndOff) {
    projects.update(id, [](Project& p) {
        p.color = ProjectColor::teal;
        p.icon = "cart";
        p.budget = Decimal(150);
        p.consoleID = "1234567";
    });
    settings.setPrice(projectFormDecimal("3.79"), id, 12);
    for (bool costs : {true, false}) {
        settings.modify([costs](AppSettings& s) { s.showsCosts = costs; });
        if (!costs) {
            // The primary colour's selected tile, which needs a symbol that shows in the dark.
            projects.update(id, [](Project& p) {
                p.color = ProjectColor::primary;
                p.icon = "server.rack";
            });
        }
        auto form = page(servers);
        const auto images = grabLightAndDark(*form, QSize(700, 1500),
                                             costs ? "project-page" : "project-page-costs-off");
        ASSERT_EQ(images.size(), 2U);
        EXPECT_NE(images[0].pixel(5, 5), images[1].pixel(5, 5));
    }
}

}  // namespace
}  // namespace corvane::testing
