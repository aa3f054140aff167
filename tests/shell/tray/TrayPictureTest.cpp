#include "corvane/shell/tray/TrayPicture.h"

#include <QDir>
#include <QPainter>

#include <gtest/gtest.h>

namespace corvane {
namespace {

const QColor pictureLightPanel(0xd8, 0xd8, 0xd8);
const QColor pictureDarkPanel(0x2b, 0x2b, 0x2b);
const QColor pictureGreen(0x34, 0xc7, 0x59);

/// The picture laid on a panel of one colour, as the tray shows it.
QImage pictureOnPanel(const QImage& picture, const QColor& panel) {
    QImage shown(picture.size(), QImage::Format_ARGB32);
    shown.fill(panel);
    QPainter painter(&shown);
    painter.drawImage(0, 0, picture);
    return shown;
}

/// The share of the slot's pixels that stand out from the panel by at least 3:1.
double pictureStandingOut(const QImage& shown, const QColor& panel) {
    int count = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            if (contrastRatio(shown.pixelColor(x, y), panel) >= 3.0) {
                ++count;
            }
        }
    }
    return double(count) / (shown.width() * shown.height());
}

bool pictureNear(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
               std::abs(a.blue() - b.blue()) <
           60;
}

/// The tallest run, top to bottom within one column, of opaque pixels in the ink's fill colour
/// above `below`: the height of the digits' upright strokes.
int pictureTallestColumn(const QImage& picture, const QColor& fill, int below) {
    int tallest = 0;
    for (int x = 0; x < picture.width(); ++x) {
        int top = -1;
        int bottom = -1;
        for (int y = 0; y < below; ++y) {
            const QColor c = picture.pixelColor(x, y);
            if (c.alpha() == 255 && pictureNear(c, fill)) {
                top = top < 0 ? y : top;
                bottom = y;
            }
        }
        if (top >= 0) {
            tallest = std::max(tallest, bottom - top + 1);
        }
    }
    return tallest;
}

void pictureKeepShot(const QImage& picture, const QString& name) {
    const QString folder = qEnvironmentVariable("CORVANE_TRAY_SHOTS");
    if (folder.isEmpty()) {
        return;
    }
    QDir().mkpath(folder);
    // Eight times larger, on both panels, so that the pixels can be looked at.
    QImage sheet(picture.width() * 16, picture.height() * 8, QImage::Format_ARGB32);
    QPainter painter(&sheet);
    painter.drawImage(QRect(0, 0, picture.width() * 8, picture.height() * 8),
                      pictureOnPanel(picture, pictureLightPanel));
    painter.drawImage(QRect(picture.width() * 8, 0, picture.width() * 8, picture.height() * 8),
                      pictureOnPanel(picture, pictureDarkPanel));
    painter.end();
    sheet.save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

struct PictureReadoutCase {
    MenuBarReadout kind;
    const char* text;
};

const PictureReadoutCase pictureReadouts[] = {
    {MenuBarReadout::none, ""},    {MenuBarReadout::cpu, "7%"},    {MenuBarReadout::cpu, "93%"},
    {MenuBarReadout::cpu, "100%"}, {MenuBarReadout::cost, "€48"},  {MenuBarReadout::cost, "€1,234"},
    {MenuBarReadout::alerts, "3"}, {MenuBarReadout::alerts, "12"},
};

TEST(TrayPictureTest, EverySlotSizeReadoutAndAppearanceReadsOnLightAndDarkPanels) {
    for (int slot : {16, 22, 24, 32}) {
        for (const PictureReadoutCase& c : pictureReadouts) {
            for (Appearance appearance : {Appearance::light, Appearance::dark}) {
                const QString text = QString::fromUtf8(c.text);
                const QString name = QStringLiteral("slot%1-%2-%3")
                                         .arg(slot)
                                         .arg(text.isEmpty() ? QStringLiteral("glyph") : text)
                                         .arg(appearance == Appearance::light ? "light" : "dark");
                const TrayInk ink = TrayInk::forAppearance(appearance);
                const QImage picture = TrayPicture::forSlot(slot, text, pictureGreen, ink);
                pictureKeepShot(picture, name);
                ASSERT_EQ(picture.size(), QSize(slot, slot)) << qPrintable(name);

                // Whatever the panel, a good part of the slot stands out from it.
                for (const QColor& panel : {pictureLightPanel, pictureDarkPanel}) {
                    EXPECT_GE(pictureStandingOut(pictureOnPanel(picture, panel), panel), 0.12)
                        << qPrintable(name) << " on " << qPrintable(panel.name());
                }
                if (text.isEmpty()) {
                    continue;
                }
                const TrayReadoutLayout layout = TrayPicture::readoutLayout(slot, text, true);
                EXPECT_GE(layout.digits.height(), 0.6 * slot) << qPrintable(name);
                EXPECT_GE(pictureTallestColumn(picture, ink.fill, int(layout.mark.top())),
                          0.6 * slot - 1)
                    << qPrintable(name) << ": the digits as drawn";
                EXPECT_LE(layout.digits.right(), slot) << qPrintable(name);
                EXPECT_GE(layout.digits.left(), 0) << qPrintable(name);
                // The dot is a bar of its own colour under the digits.
                const QPoint mark = layout.mark.center().toPoint();
                EXPECT_EQ(picture.pixelColor(mark).rgb(), pictureGreen.rgb()) << qPrintable(name);
                EXPECT_GT(layout.mark.top(), layout.digits.bottom() - 0.01) << qPrintable(name);
            }
        }
    }
}

TEST(TrayPictureTest, ASlotTallerThanWideIsFilledToItsHeight) {
    // trayer gives its icons 22 by 30 pixels in a 32-pixel panel.
    for (const QSize slot : {QSize(22, 30), QSize(24, 36), QSize(30, 22)}) {
        const TrayInk ink = TrayInk::forAppearance(Appearance::light);
        const QImage picture = TrayPicture::readout(slot, QStringLiteral("93%"), pictureGreen, ink);
        ASSERT_EQ(picture.size(), slot);
        const TrayReadoutLayout layout =
            TrayPicture::readoutLayout(slot, QStringLiteral("93%"), true);
        EXPECT_GE(pictureTallestColumn(picture, ink.fill, int(layout.mark.top())),
                  0.6 * slot.height() - 1)
            << slot.width() << "x" << slot.height();
        EXPECT_LE(layout.digits.right(), slot.width());
        EXPECT_LE(layout.mark.right(), slot.width());
        EXPECT_LE(layout.mark.bottom(), slot.height());
    }
}

TEST(TrayPictureTest, InkWithoutAnEdgeVanishesOnAPanelOfItsOwnKind) {
    // What the edge is for: a dark glyph alone on a dark panel, a light one on a light panel.
    const TrayInk darkOnly{TrayInk::forAppearance(Appearance::light).fill, std::nullopt};
    const TrayInk lightOnly{TrayInk::forAppearance(Appearance::dark).fill, std::nullopt};
    for (int slot : {16, 32}) {
        EXPECT_LT(
            pictureStandingOut(
                pictureOnPanel(TrayPicture::glyph(slot, std::nullopt, darkOnly), pictureDarkPanel),
                pictureDarkPanel),
            0.02);
        EXPECT_LT(
            pictureStandingOut(pictureOnPanel(TrayPicture::glyph(slot, std::nullopt, lightOnly),
                                              pictureLightPanel),
                               pictureLightPanel),
            0.02);
    }
}

TEST(TrayPictureTest, TheTraysOwnColourIsUsedAsItIs) {
    const QColor foreground(0x12, 0x34, 0x56);
    const TrayInk ink = TrayInk::fromHost(foreground);
    EXPECT_FALSE(ink.outline);
    for (int slot : {16, 22, 24, 32}) {
        const QImage picture = TrayPicture::glyph(slot, std::nullopt, ink);
        int opaque = 0;
        for (int y = 0; y < slot; ++y) {
            for (int x = 0; x < slot; ++x) {
                const QColor c = picture.pixelColor(x, y);
                if (c.alpha() == 255) {
                    ++opaque;
                    EXPECT_EQ(c.rgb(), foreground.rgb()) << slot << " at " << x << "," << y;
                }
            }
        }
        EXPECT_GT(opaque, slot * slot / 10) << slot;
    }
}

TEST(TrayPictureTest, TheGlyphCarriesTheDotInItsRing) {
    const TrayInk ink = TrayInk::forAppearance(Appearance::light);
    for (int slot : {16, 22, 24, 32, 48}) {
        const QImage with = TrayPicture::glyph(slot, QColor(Qt::red), ink);
        const QImage without = TrayPicture::glyph(slot, std::nullopt, ink);
        // The dot's centre lies at (15.5, 4) of the 20 by 16 picture, from its lower left.
        const qreal scale = slot / 20.0;
        const QPoint centre(int(15.5 * scale), int((slot - 16 * scale) / 2 + (16 - 4) * scale));
        EXPECT_EQ(with.pixelColor(centre).rgb(), QColor(Qt::red).rgb()) << slot;
        EXPECT_NE(without.pixelColor(centre).rgb(), QColor(Qt::red).rgb()) << slot;
    }
}

TEST(TrayPictureTest, AUnitThatDoesNotFitGivesWayToTheFigure) {
    struct Case {
        int slot;
        const char* text;
        const char* shown;
    };
    const Case cases[] = {
        {32, "3", "3"},         {16, "3", "3"},   {32, "93%", "93"},  {32, "€234", "234"},
        {32, "€1,234", "1.2k"}, {16, "12", "12"}, {32, "n/a", "n/a"},  // nothing to keep: drawn as
                                                                       // it is, narrowed
    };
    for (const Case& c : cases) {
        const TrayReadoutLayout layout =
            TrayPicture::readoutLayout(c.slot, QString::fromUtf8(c.text), true);
        EXPECT_EQ(layout.shown, QString::fromUtf8(c.shown)) << c.text << " in " << c.slot;
        EXPECT_GT(layout.squeeze, 0) << c.text;
        EXPECT_LE(layout.squeeze, 1) << c.text;
    }
    // A single digit keeps its natural width.
    EXPECT_EQ(TrayPicture::readoutLayout(32, QStringLiteral("3"), true).squeeze, 1);
}

TEST(TrayPictureTest, TheLabelGuideIsTheWidestTextOfItsKind) {
    EXPECT_EQ(TrayPicture::labelGuide(MenuBarReadout::none, {}), QString());
    EXPECT_EQ(TrayPicture::labelGuide(MenuBarReadout::cpu, QStringLiteral("7%")),
              QStringLiteral("100%"));
    EXPECT_EQ(TrayPicture::labelGuide(MenuBarReadout::alerts, QStringLiteral("3")),
              QStringLiteral("99"));
    EXPECT_EQ(TrayPicture::labelGuide(MenuBarReadout::cost, QStringLiteral("€1,204")),
              QStringLiteral("€8,888"));
}

TEST(TrayPictureTest, ContrastRatioFollowsTheUsualScale) {
    EXPECT_NEAR(contrastRatio(Qt::black, Qt::white), 21.0, 0.01);
    EXPECT_NEAR(contrastRatio(Qt::white, Qt::white), 1.0, 0.001);
    EXPECT_NEAR(contrastRatio(QColor(0x77, 0x77, 0x77), Qt::white), 4.48, 0.02);
}

}  // namespace
}  // namespace corvane
