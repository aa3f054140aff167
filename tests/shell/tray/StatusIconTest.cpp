/*
 * Draws the tray icon at eight pixels per unit and reads single pixels back, so the tests judge
 * the picture by where ink, holes and dot fall. One table of points serves both forms of the icon:
 * each row says what to expect without a status dot and with one, and the tests pick the column.
 * Two further tests cover the default glyph colour and the sizes offered to the tray.
 */
#include <QApplication>
#include <QPalette>

#include <gtest/gtest.h>

#include "corvane/shell/tray/StatusIcon.h"

using corvane::StatusIcon;

namespace {

constexpr qreal scale = 8.0;

// The pixel under a point given from the picture's lower-left corner.
QColor probe(const QImage& image, qreal x, qreal y) {
    // Points are in icon units and pixelColor wants device pixels, hence the factor: x 2.2 becomes
    // 17.6, and the cast drops it to column 17.
    QPointF p = StatusIcon::fromBottomLeft(x, y, 0, 0).topLeft() * scale;
    return image.pixelColor(static_cast<int>(p.x()), static_cast<int>(p.y()));
}

enum class Expect { glyph, clear, dot };

struct Probe {
    const char* what;
    qreal x, y;
    Expect withoutDot;
    Expect withDot;
};

// Rows whose columns differ show what a dot changes: it clears a ring out of the glyph and reaches
// past the glyph's right edge, at x 18.2.
const Probe probes[] = {
    {"bottom unit, left end", 2.2, 3.1, Expect::glyph, Expect::glyph},
    {"bottom light (a hole)", 4.15, 3.1, Expect::clear, Expect::clear},
    {"bottom bar (a hole)", 9.8, 3.1, Expect::clear, Expect::clear},
    {"middle light (a hole)", 4.15, 8.6, Expect::clear, Expect::clear},
    {"top bar (a hole)", 9.8, 14.1, Expect::clear, Expect::clear},
    {"gap between units", 9.0, 5.85, Expect::clear, Expect::clear},
    {"top unit above its bar", 9.8, 15.5, Expect::glyph, Expect::glyph},
    {"ring, left of the dot", 11.6, 4.0, Expect::glyph, Expect::clear},
    {"ring, above the dot", 15.5, 7.9, Expect::glyph, Expect::clear},
    {"dot centre", 15.5, 4.0, Expect::glyph, Expect::dot},
    {"dot right of the glyph", 18.2, 4.0, Expect::clear, Expect::dot},
    {"right of the rack, no dot", 18.5, 12.0, Expect::clear, Expect::clear},
};

void check(const QImage& image, const Probe& p, Expect expect, QColor glyph, QColor dot) {
    QColor c = probe(image, p.x, p.y);
    switch (expect) {
        case Expect::glyph:
            // rgb() leaves out alpha, so opacity needs a check of its own; a half-covered edge
            // pixel fails here.
            EXPECT_EQ(c.alpha(), 255) << p.what;
            EXPECT_EQ(c.rgb(), glyph.rgb()) << p.what;
            break;
        case Expect::clear:
            EXPECT_EQ(c.alpha(), 0) << p.what;
            break;
        case Expect::dot:
            EXPECT_EQ(c.alpha(), 255) << p.what;
            EXPECT_EQ(c.rgb(), dot.rgb()) << p.what;
            break;
    }
}

TEST(StatusIconTest, WithoutDotIsATemplateOfTheRackAlone) {
    QColor glyph(30, 30, 30);
    corvane::StatusIconImage icon = StatusIcon::image(std::nullopt, scale, glyph);
    EXPECT_TRUE(icon.isTemplate);
    EXPECT_EQ(icon.description, "Corvane");
    EXPECT_EQ(icon.image.size(), QSize(160, 128));
    EXPECT_EQ(icon.image.deviceIndependentSize(), QSizeF(20, 16));
    for (const Probe& p : probes) {
        // No row expects a dot in this column, so the invalid colour is never compared.
        check(icon.image, p, p.withoutDot, glyph, QColor());
    }
}

TEST(StatusIconTest, ADotSitsInAClearedRingAndKeepsItsColour) {
    QColor glyph(240, 240, 240);
    for (QColor dot : {QColor(255, 59, 48), QColor(40, 205, 65), QColor(255, 149, 0)}) {
        corvane::StatusIconImage icon = StatusIcon::image(dot, scale, glyph);
        EXPECT_FALSE(icon.isTemplate);
        EXPECT_EQ(icon.description, "Corvane");
        for (const Probe& p : probes) {
            check(icon.image, p, p.withDot, glyph, dot);
        }
    }
}

TEST(StatusIconTest, GlyphTakesThePaletteTextColourByDefault) {
    QPalette saved = QApplication::palette();
    QPalette dark = saved;
    dark.setColor(QPalette::All, QPalette::WindowText, QColor(236, 236, 236));
    QApplication::setPalette(dark);
    for (std::optional<QColor> dot : {std::optional<QColor>(), std::optional<QColor>(Qt::red)}) {
        QImage image = StatusIcon::image(dot, scale).image;
        EXPECT_EQ(probe(image, 2.2, 3.1).rgb(), QColor(236, 236, 236).rgb());
    }
    // The palette belongs to the whole application, so later tests would inherit the dark one.
    // EXPECT failures don't return early, so this line is still reached.
    QApplication::setPalette(saved);
}

TEST(StatusIconTest, TrayIconCarriesBothScales) {
    QIcon icon = StatusIcon::icon(QColor(Qt::green));
    QList<QSize> sizes = icon.availableSizes();
    EXPECT_TRUE(sizes.contains(QSize(20, 16)));
    EXPECT_TRUE(sizes.contains(QSize(40, 32)));
}

}  // namespace
