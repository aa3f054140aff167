/*
 * Holds the environment badge to its tag colour for a given palette, the room it claims in a
 * layout and the pixels it paints. Light and dark are passed in as palettes, so neither depends on
 * the desktop's setting. The paint test draws into an image and measures the text against the fill
 * found there.
 */
#include "corvane/kit/EnvironmentBadge.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QtMath>

#include <gtest/gtest.h>

#include "corvane/kit/Theme.h"

namespace corvane {
namespace {

QPalette paletteWithWindow(QColor window) {
    QPalette palette;
    palette.setColor(QPalette::Window, window);
    return palette;
}

TEST(EnvironmentBadge, TagColoursFollowTheAppearance) {
    const QPalette light = paletteWithWindow(Qt::white);
    const QPalette dark = paletteWithWindow(QColor(0x1E, 0x1E, 0x1E));
    EXPECT_EQ(tagColor(ServerEnvironment::production, light), QColor(0xFF, 0x3B, 0x30));
    EXPECT_EQ(tagColor(ServerEnvironment::production, dark), QColor(0xFF, 0x45, 0x3A));
    EXPECT_EQ(tagColor(ServerEnvironment::staging, light), QColor(0xFF, 0x95, 0x00));
    EXPECT_EQ(tagColor(ServerEnvironment::development, dark), QColor(0x0A, 0x84, 0xFF));
    EXPECT_EQ(tagColor(ServerEnvironment::none, light), QColor(0x8E, 0x8E, 0x93));
}

TEST(EnvironmentBadge, NoEnvironmentTakesNoSpace) {
    QWidget row;
    auto* layout = new QHBoxLayout(&row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* name = new QLabel(QStringLiteral("web-1"));
    auto* badge = new EnvironmentBadge(ServerEnvironment::none);
    layout->addWidget(name);
    layout->addWidget(badge);
    // Until its window is shown a child is never visible, so without this the check for a hidden
    // badge would pass whatever the badge did.
    row.show();
    EXPECT_FALSE(badge->isVisible());
    EXPECT_EQ(badge->sizeHint(), QSize(0, 0));
    // Equal widths mean the layout drops the spacing beside a hidden badge as well.
    EXPECT_EQ(row.sizeHint().width(), name->sizeHint().width());

    badge->setEnvironment(ServerEnvironment::production);
    EXPECT_TRUE(badge->isVisible());
    EXPECT_GT(row.sizeHint().width(), name->sizeHint().width());
    badge->setEnvironment(ServerEnvironment::none);
    EXPECT_FALSE(badge->isVisible());
}

TEST(EnvironmentBadge, StagingDrawsDarkOrangeTextOnAPaleOrangeCapsule) {
    EnvironmentBadge badge(ServerEnvironment::staging);
    badge.setPalette(paletteWithWindow(Qt::white));
    badge.resize(badge.sizeHint());
    QImage image(badge.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    // Without DrawWindowBackground the white fill stays wherever the badge itself paints nothing.
    badge.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);

    // Bold 9 on the theme's scale (as the rows' other small texts), insets of 5 by 2 around it.
    const QFont font = Theme::font(9, QFont::Bold);
    EXPECT_EQ(QFontInfo(badge.tagFont()).pixelSize(), QFontInfo(font).pixelSize());
    EXPECT_EQ(QFontInfo(badge.tagFont()).pixelSize(), 9);
    EXPECT_TRUE(badge.tagFont().bold());
    EXPECT_GT(badge.sizeHint().width(),
              QFontMetrics(font).horizontalAdvance(QStringLiteral("STAGING")));
    EXPECT_EQ(badge.sizeHint().height(), qCeil(QFontMetricsF(font).height() + 4));

    // The corner lies outside the capsule; the middle of its left end is the pale fill.
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::white));
    // Two pixels in lies within the text's inset of 5, so no letter covers this point. Orange at
    // 15% over white gives green 255 - 16 = 239 and blue 255 - 38 = 217.
    const QColor fill = image.pixelColor(2, image.height() / 2);
    EXPECT_NEAR(fill.red(), 255, 2);
    EXPECT_NEAR(fill.green(), 255 - qRound(0.15 * (255 - 0x95)), 3);
    EXPECT_NEAR(fill.blue(), 255 - qRound(0.15 * 255), 3);

    // The text in a darker orange, the shade that reads on the pale capsule.
    QColor ink = fill;
    // Edge pixels of the letters blend ink and fill, so the pixel that contrasts most with the
    // fill is taken as the ink.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (Theme::contrast(c, fill) > Theme::contrast(ink, fill)) {
                ink = c;
            }
        }
    }
    EXPECT_GE(Theme::contrast(ink, fill), 4.5) << ink.name().toStdString();
    // The tag's orange has a hue of 35 and a value of 255: the ink stays within 8 of that hue but
    // must be darker.
    EXPECT_NEAR(ink.hsvHue(), QColor(0xFF, 0x95, 0x00).hsvHue(), 8) << ink.name().toStdString();
    EXPECT_LT(ink.value(), 0xFF) << ink.name().toStdString();
}

}  // namespace
}  // namespace corvane
