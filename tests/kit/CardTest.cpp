#include <QApplication>
#include <QImage>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "corvane/kit/Card.h"
#include "corvane/kit/Theme.h"
#include "support/ui/AppearanceGrabs.h"
#include "support/ui/Settle.h"

using namespace corvane;
using namespace corvane::testing;

TEST(CardTest, PaintsItsSurfaceInsideRoundedCornersInLightAndDark) {
    QWidget page;
    page.setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(&page);
    layout->setContentsMargins(10, 10, 10, 10);
    auto* card = new Card(&page);
    layout->addWidget(card);
    page.resize(140, 80);
    page.show();
    QColor centres[2];
    inLightAndDark([&](Appearance appearance) {
        const QImage image = page.grab().toImage();
        const QColor background = image.pixelColor(2, 2);
        const QColor centre = image.pixelColor(70, 40);
        // The surface differs from the page; the rounded corner leaves the page showing.
        EXPECT_NE(centre, background);
        EXPECT_EQ(image.pixelColor(10, 10), background);
        EXPECT_EQ(image.pixelColor(14, 40), centre);
        centres[appearance == Appearance::dark] = centre;
        keepGrab(image, QStringLiteral("kit-card"), appearance);
    });
    // It follows the change of appearance without being told.
    EXPECT_NE(centres[0], centres[1]);
}

TEST(CardTest, ClippingCutsChildrenToTheCornersAtEverySize) {
    Card card(10);
    EXPECT_TRUE(card.mask().isEmpty());
    card.setClipsChildren(true);
    card.resize(100, 40);
    card.show();
    waitUntilSettled(card);

    EXPECT_FALSE(card.mask().contains(QPoint(0, 0)));
    EXPECT_TRUE(card.mask().contains(QPoint(50, 20)));
    EXPECT_TRUE(card.mask().contains(QPoint(50, 39)));
    // A taller card clips at its new bottom corners, not at the old ones.
    card.resize(100, 120);
    EXPECT_TRUE(card.mask().contains(QPoint(50, 100)));
    EXPECT_FALSE(card.mask().contains(QPoint(99, 119)));
    card.setClipsChildren(false);
    EXPECT_TRUE(card.mask().isEmpty());
}
