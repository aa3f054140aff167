// How the costs page looks: the placeholder's pulse while shown, and an exceeded budget as drawn.

#include <QImage>
#include <QLayout>

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "corvane/kit/Motion.h"
#include "corvane/kit/Theme.h"
#include "corvane/shell/costs/CostsBar.h"
#include "corvane/shell/costs/CostsFigures.h"
#include "corvane/shell/costs/CostsHeader.h"
#include "corvane/shell/costs/CostsPlaceholder.h"
#include "corvane/shell/costs/CostsView.h"
#include "support/ui/AppearanceGrabs.h"
#include "support/ui/CostsFixtures.h"
#include "support/ui/DrawnTexts.h"
#include "support/ui/Heard.h"
#include "support/ui/Parts.h"

using namespace corvane;
using namespace corvane::testing;

namespace {

// The motion switch is global to the process, so it goes on before the view exists and off again
// at the end. The checks between are EXPECTs, which carry on after a failure and let that last
// line run.
TEST(CostsViewLook, PlaceholderPulsesWhileShownWhenAnimationsAreOn) {
    Motion::setEnabled(true);
    CostsView view;  // empty scope: the placeholder
    view.show();
    EXPECT_TRUE(part<CostsPlaceholder>(view, "costsPlaceholder")->isPulsing());
    view.hide();
    EXPECT_FALSE(part<CostsPlaceholder>(view, "costsPlaceholder")->isPulsing());
    // The pulse must end at full opacity, or a page hidden in mid-pulse would come back faded.
    EXPECT_EQ(part<CostsPlaceholder>(view, "costsPlaceholder")->opacity(), 1.0);
    Motion::setEnabled(false);
}

// Compares channel by channel and ignores alpha; the largest single difference decides. With the
// default of 12, red 200 matches 212 but not 213.
bool costsNear(const QColor& a, const QColor& b, int tolerance = 12) {
    return std::abs(a.red() - b.red()) <= tolerance &&
           std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// The three lines add up to 40 + 8 + 2 = 50 spent and 100 + 12 + 8 = 120 forecast, against a
// budget of 100. The page is checked first through its numbers and texts, then through the pixels
// of the grab.
TEST(CostsViewLook, DrawsAnExceededBudgetInTheGrab) {
    Project one = costsProject("Shop", "100");
    CostsSource source;
    // With one project in view the page is that project's own, without any focus being set.
    source.projects = source.scope = {one};
    ProjectData data;
    data.servers = {server(1, "web", "cx32", fernhold::ServerStatus::off, true)};
    data.volumes = {volume(3, 40)};
    source.data[one.id] = data;
    source.reports[one.id] =
        report({line(Kind::server, 1, "web", "40.00", "100.00", "stopped"),
                line(Kind::backup, 1, "web", "8.00", "12.00", "stopped"),
                line(Kind::volume, 3, "data", "2.00", "8.00", "not attached")},
               "EUR", fernhold::PriceKind::net, at("2025-02-01T00:00:00Z"), {"cx99"});

    CostsFakeModel model;
    model.set(source);
    CostsView view;
    // A filled white window gives the grab a known background, which the check of the forecast's
    // tint against white depends on.
    view.setAutoFillBackground(true);
    QPalette palette = view.palette();
    palette.setColor(QPalette::Window, Qt::white);
    view.setPalette(palette);
    view.bind(model);
    QImage image = grabCostsPage(view);
    keepGrab(image, QStringLiteral("costs"), Appearance::light);

    CostsHeader* header = part<CostsHeader>(view, "costsHeader");
    CostsBar* bar = part<CostsBar>(*header, "costsBar");
    // Forecast 120 over a budget of 100: scale 129.6.
    EXPECT_EQ(bar->barLayout().scale, dec("129.6"));
    // The scale is 1.08 times the forecast, so the forecast ends at about 0.926 of the strip and
    // the budget mark stands at about 0.772.
    EXPECT_NEAR(bar->barLayout().forecast, 120 / 129.6, 1e-9);
    EXPECT_NEAR(*bar->barLayout().budget, 100 / 129.6, 1e-9);
    EXPECT_TRUE(part<CostsFigures>(*header, "costsFigures")->isOverBudget());
    // The forecast stands beside the amount, on its baseline.
    const std::vector<DrawnText> figureTexts =
        drawnTexts(*part<CostsFigures>(*header, "costsFigures"));
    // Guards the indexing below: the amount is drawn first and the forecast second.
    ASSERT_EQ(figureTexts.size(), 2u);
    EXPECT_EQ(figureTexts[1].text, QString::fromUtf8("→ €120.00 by Jan 31"));
    EXPECT_EQ(figureTexts[1].baseline.y(), figureTexts[0].baseline.y());
    // Heard with its title, the legend's word for it, not as the arrow it is drawn after.
    EXPECT_EQ(heard(part<CostsFigures>(*header, "costsFigures")).name,
              QString::fromUtf8("€50.00. Forecast, €120.00 by Jan 31"));
    EXPECT_EQ(bar->accessibleName(), QString::fromUtf8("Spent €50.00, forecast €120.00"));

    // The bar's place in the view is used directly as a place in the image, so the grab must start
    // at the view's corner with one pixel per unit.
    QPoint origin = bar->mapTo(&view, QPoint(0, 0));
    int y = origin.y() + CostsBar::stripHeight / 2;
    // From here on this name takes a fraction of the bar's width and hides the fixture function
    // that parses times.
    auto at = [&](double fraction) {
        return image.pixelColor(origin.x() + static_cast<int>(bar->width() * fraction), y);
    };
    QColor accent = Theme::accent(AccentUse::mark);
    // Spending ends at 50 / 129.6, about 0.386, so 0.2 lies well inside it.
    EXPECT_TRUE(costsNear(at(0.2), accent)) << at(0.2).name().toStdString();  // spent: 50 / 129.6
    QColor forecast = at(0.6);                                                // forecast only
    EXPECT_FALSE(costsNear(forecast, accent));
    // The narrow tolerance of 4 lets even a pale tint count as different from white.
    EXPECT_FALSE(costsNear(forecast, Qt::white, 4));
    // The position is cut to a whole pixel and can fall just left of the exact fraction, so the
    // colour is matched more loosely.
    EXPECT_TRUE(costsNear(at(100 / 129.6), Theme::text(), 40))
        << at(100 / 129.6).name().toStdString();
    EXPECT_FALSE(costsNear(at(0.97), forecast));  // the bare track past the forecast

    // The forecast text is red, in the shade of it that reads as text.
    QRect figures(part<CostsFigures>(*header, "costsFigures")->mapTo(&view, QPoint(0, 0)),
                  part<CostsFigures>(*header, "costsFigures")->size());
    // Glyph positions depend on the font, so the whole area is searched for one matching pixel.
    // Both loops test the flag and stop at the first hit.
    bool red = false;
    for (int x = figures.left(); x <= figures.right() && !red; ++x) {
        for (int yy = figures.top(); yy <= figures.bottom() && !red; ++yy) {
            red = costsNear(image.pixelColor(x, yy),
                            Theme::statusText(ThemeColor::red, ThemeColor::card), 30);
        }
    }
    EXPECT_TRUE(red);
}

}  // namespace
