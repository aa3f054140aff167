#include "corvane/shell/tray/TrayPicture.h"

#include <QDir>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>

#include "support/ui/TrayContrast.h"

namespace corvane {
namespace {

using testing::bodyContrast;
using testing::fillContrast;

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

// The panels of the desktops the item is shown on, as their default themes draw them.
struct PicturePanel {
    const char* name;
    QColor colour;
};
const PicturePanel picturePanels[] = {
    {"GNOME top bar", QColor(0x00, 0x00, 0x00)},
    {"LXQt panel", QColor(0x0a, 0x0a, 0x0a)},
    {"XFCE light panel", QColor(0xf6, 0xf5, 0xf4)},
    {"XFCE dark panel", QColor(0x2d, 0x2d, 0x2d)},
    {"Plasma light panel", QColor(0xef, 0xf0, 0xf1)},
    {"Plasma dark panel", QColor(0x2a, 0x2e, 0x32)},
    {"waybar", QColor(0x2b, 0x30, 0x3b)},
    {"trayer light", QColor(0xdd, 0xdd, 0xdd)},
    {"trayer dark", QColor(0x22, 0x22, 0x22)},
    {"mid grey", QColor(0x77, 0x77, 0x77)},
    {"light mid grey", QColor(0x99, 0x99, 0x99)},
};

TEST(TrayPictureTest, TheBodyContrastReadsTheFillNotTheEdgeTheBlendOrTheDot) {
    // A 12 by 12 block of fill with a one-pixel edge, a dot, and a half-transparent blend round
    // it all.
    const QColor panel(0x10, 0x10, 0x10);
    const QColor fill(0x30, 0x30, 0x30);
    const QColor edge(Qt::white);
    QImage picture(24, 24, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.fillRect(QRect(4, 4, 16, 16), QColor(255, 255, 255, 128));
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(QRect(5, 5, 14, 14), edge);
    painter.fillRect(QRect(6, 6, 12, 12), fill);
    painter.fillRect(QRect(12, 12, 6, 6), pictureGreen);
    painter.end();
    EXPECT_NEAR(bodyContrast(picture, panel, pictureGreen), contrastRatio(fill, panel), 0.001);
    // Nothing opaque: nothing stands out.
    QImage bare(24, 24, QImage::Format_ARGB32);
    bare.fill(Qt::transparent);
    EXPECT_EQ(bodyContrast(bare, panel), 1.0);
}

TEST(TrayPictureTest, ThePanelsColourIsTheCommonestAroundTheIcon) {
    // A band of panel around an icon that is mostly of another colour.
    QImage grab(30, 28, QImage::Format_RGB32);
    grab.fill(QColor(0x22, 0x22, 0x22));
    QPainter painter(&grab);
    painter.fillRect(QRect(3, 3, 24, 22), Qt::white);
    painter.fillRect(QRect(0, 0, 2, 2), Qt::red);  // a neighbour's corner
    painter.end();
    EXPECT_EQ(TrayBackdrop::commonest(grab, QRect(3, 3, 24, 22)), QColor(0x22, 0x22, 0x22));
    EXPECT_EQ(TrayBackdrop::commonest(grab), QColor(Qt::white)) << "with the icon counted";
    EXPECT_EQ(TrayBackdrop::commonest(grab, grab.rect()), std::nullopt);

    // A grab of one colour throughout shows nothing of the screen.
    EXPECT_FALSE(TrayBackdrop::blank(grab));
    QImage black(30, 28, QImage::Format_RGB32);
    black.fill(Qt::black);
    EXPECT_TRUE(TrayBackdrop::blank(black));
    black.setPixel(29, 27, qRgb(0, 0, 1));
    EXPECT_FALSE(TrayBackdrop::blank(black));
    EXPECT_TRUE(TrayBackdrop::blank(QImage()));
}

TEST(TrayPictureTest, OnEachHostsPanelTheInkForThatPanelStandsOutByThreeToOne) {
    for (const PicturePanel& panel : picturePanels) {
        const TrayInk ink = TrayInk::forPanel(panel.colour);
        EXPECT_GE(contrastRatio(ink.fill, panel.colour), 4.0) << panel.name;
        for (int slot : {16, 22, 24, 32}) {
            for (const PictureReadoutCase& c : pictureReadouts) {
                const QString text = QString::fromUtf8(c.text);
                const QImage picture = TrayPicture::forSlot(slot, text, pictureGreen, ink);
                const double body = bodyContrast(picture, panel.colour, pictureGreen);
                EXPECT_GE(body, 3.0) << panel.name << ", slot " << slot << ", " << c.text;
            }
        }
    }
}

TEST(TrayPictureTest, OurOwnInkOnAPanelOfTheOtherToneReadsOnlyByItsEdge) {
    // The fault the panel's own colour mends: the light look's near-black glyph on a black bar.
    struct Case {
        const char* name;
        Appearance ours;
        QColor panel;
    };
    const Case cases[] = {
        {"light look on GNOME's top bar", Appearance::light, QColor(0, 0, 0)},
        {"dark look on XFCE's light panel", Appearance::dark, QColor(0xf6, 0xf5, 0xf4)},
    };
    for (const Case& c : cases) {
        for (int slot : {16, 22, 24, 32}) {
            const QImage picture =
                TrayPicture::glyph(slot, std::nullopt, TrayInk::forAppearance(c.ours));
            EXPECT_LT(bodyContrast(picture, c.panel), 1.5) << c.name << ", " << slot;
            const QImage mended =
                TrayPicture::glyph(slot, std::nullopt, TrayInk::forPanel(c.panel));
            EXPECT_GE(bodyContrast(mended, c.panel), 3.0) << c.name << ", " << slot;
        }
    }
    // A panel known only by its tone gets the ink of that tone.
    EXPECT_EQ(TrayInk::forPanelTone(Appearance::dark).fill, TrayInk::forPanel(Qt::black).fill);
    EXPECT_EQ(TrayInk::forPanelTone(Appearance::light).fill, TrayInk::forPanel(Qt::white).fill);
}

TEST(TrayPictureTest, TheFillCheckTellsAGlyphReadByItsEdgeAloneFromOneThatReads) {
    // A screen's pictures of the slot without and with the item, as the hosts check grabs them:
    // the near-white glyph with a dark edge on Plasma's light panel reads by its edge alone.
    struct Case {
        const char* name;
        QColor panel;
        TrayInk ink;
        bool reads;
    };
    const QColor plasmaLight(0xef, 0xf0, 0xf1);
    const QColor plasmaDark(0x2a, 0x2e, 0x32);
    const Case cases[] = {
        {"dark look's ink on the light panel", plasmaLight,
         TrayInk::forAppearance(Appearance::dark), false},
        {"light look's ink on the dark panel", plasmaDark,
         TrayInk::forAppearance(Appearance::light), false},
        {"the light panel's own ink", plasmaLight, TrayInk::forPanel(plasmaLight), true},
        {"the dark panel's own ink", plasmaDark, TrayInk::forPanel(plasmaDark), true},
        {"our ink on a panel of its tone", plasmaLight, TrayInk::forAppearance(Appearance::light),
         true},
    };
    for (const Case& c : cases) {
        for (int slot : {16, 22, 24, 32}) {
            for (const char* text : {"", "93%"}) {
                const QImage picture =
                    TrayPicture::forSlot(slot, QString::fromUtf8(text), pictureGreen, c.ink);
                QImage before(slot + 8, slot + 8, QImage::Format_RGB32);
                before.fill(c.panel);
                QImage after = before;
                QPainter painter(&after);
                painter.drawImage(4, 4, picture);
                painter.end();
                const double fill = fillContrast(before, after, c.panel, pictureGreen);
                if (c.reads) {
                    EXPECT_GE(fill, 3.0) << c.name << ", slot " << slot << " '" << text << "'";
                } else {
                    EXPECT_LT(fill, 1.5) << c.name << ", slot " << slot << " '" << text << "'";
                    // Its edge alone makes pixels stand out all the same.
                    EXPECT_GT(pictureStandingOut(after, c.panel), 0.02) << c.name;
                }
            }
        }
    }
    // Nothing changed: nothing stands out.
    QImage empty(20, 20, QImage::Format_RGB32);
    empty.fill(plasmaLight);
    EXPECT_EQ(fillContrast(empty, empty, plasmaLight), 1.0);
}

TEST(TrayPictureTest, TheInkForAnyBarReadsOnBarsOfEveryToneAfterTheBarScalesItDown) {
    // Bars as users' themes paint them, the middle tones too (a middle grey, Arc's and Breeze's
    // dark ones), on which a single grey ink fades. A bar such as waybar takes the largest picture
    // and scales it down to its own icon size, which blurs a thin edge into the bar.
    const QColor bars[] = {Qt::white,
                           QColor(0xe8, 0xe8, 0xe8),
                           QColor(0xdb, 0xdb, 0xdb),
                           QColor(0x80, 0x80, 0x80),
                           QColor(0x38, 0x3c, 0x4a),
                           QColor(0x31, 0x36, 0x3b),
                           QColor(0x2b, 0x30, 0x3b),
                           QColor(0x20, 0x21, 0x24),
                           Qt::black};
    const int largest = 64;
    for (Appearance look : {Appearance::light, Appearance::dark}) {
        const TrayInk ink = TrayInk::forAnyPanel(look);
        for (const std::optional<QColor>& dot : {std::optional<QColor>(), {pictureGreen}}) {
            const QImage picture = TrayPicture::glyph(largest, dot, ink);
            for (const QColor& bar : bars) {
                for (int shown : {16, 22, 24}) {
                    const QImage onBar =
                        pictureOnPanel(picture, bar)
                            .scaled(shown, shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
                    // On a bar of the fill's own tone only the edge reads: at the smallest size
                    // a thin one blurs into the bar.
                    const bool edgeOnly = contrastRatio(ink.fill, bar) < 3.0;
                    EXPECT_GE(pictureStandingOut(onBar, bar), edgeOnly && shown == 16 ? 0.25 : 0.15)
                        << bar.name().toStdString() << " at " << shown << " px, "
                        << (look == Appearance::dark ? "dark" : "light") << " look"
                        << (dot ? ", with the dot" : "");
                }
            }
        }
    }
}

// An XEmbed slot taller or wider than square (trayer's, a vertical panel's) shows the glyph square
// and centred, with nothing beside it, and the readout filling the whole slot.
TEST(TrayPictureTest, ASlotThatIsNotSquareHoldsTheGlyphCentredAndTheReadoutWhole) {
    const TrayInk ink = TrayInk::forAppearance(Appearance::light);
    for (const QSize slot : {QSize(22, 30), QSize(30, 22)}) {
        const int side = std::min(slot.width(), slot.height());
        const QImage glyph = TrayPicture::glyph(side, pictureGreen, ink);
        const QImage picture = TrayPicture::forSlot(slot, QString(), pictureGreen, ink);
        ASSERT_EQ(picture.size(), slot);
        const QPoint at((slot.width() - side) / 2, (slot.height() - side) / 2);
        for (int y = 0; y < slot.height(); ++y) {
            for (int x = 0; x < slot.width(); ++x) {
                const QPoint inGlyph = QPoint(x, y) - at;
                const QRgb expected = QRect(QPoint(), glyph.size()).contains(inGlyph)
                                          ? glyph.pixel(inGlyph)
                                          : qRgba(0, 0, 0, 0);
                ASSERT_EQ(picture.pixel(x, y), expected)
                    << slot.width() << "x" << slot.height() << " at " << x << "," << y;
            }
        }
        const QString text = QStringLiteral("93%");
        EXPECT_EQ(TrayPicture::forSlot(slot, text, pictureGreen, ink),
                  TrayPicture::readout(slot, text, pictureGreen, ink));
    }
    EXPECT_TRUE(TrayPicture::forSlot(QSize(0, 22), QString(), pictureGreen, ink).isNull());
}

TEST(TrayPictureTest, ContrastRatioFollowsTheUsualScale) {
    EXPECT_NEAR(contrastRatio(Qt::black, Qt::white), 21.0, 0.01);
    EXPECT_NEAR(contrastRatio(Qt::white, Qt::white), 1.0, 0.001);
    EXPECT_NEAR(contrastRatio(QColor(0x77, 0x77, 0x77), Qt::white), 4.48, 0.02);
}

}  // namespace
}  // namespace corvane
