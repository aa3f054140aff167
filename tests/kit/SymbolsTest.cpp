/*
 * Checks the symbol drawings by rendering them and reading pixels back. One group of tests ties
 * three sets of names together: those the views use, those Symbols holds and the SVG files in the
 * source folder. Another checks that names not held get one common fallback picture. The rest look
 * at the painted result: tint, centring in a wide rectangle, and gaps between dots at small sizes.
 * The tests share no state; render and inkedPixels do the common work of the picture comparisons.
 */
#include <QDir>
#include <QPainter>
#include <QSvgRenderer>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "corvane/kit/Symbols.h"

using corvane::Symbols;

namespace {

// Every symbol name the views draw: panel and footer, server list and rows, server and container
// pages, agent panels, settings and onboarding, and the offered project icons.
const char* const namesTheViewsUse[] = {
    "arrow.clockwise",
    "arrow.down.left.circle",
    "arrow.left.arrow.right",
    "arrow.triangle.2.circlepath",
    "arrow.up.arrow.down",
    "arrow.up.right.square",
    "banknote",
    "bell",
    "bell.badge",
    "bell.slash",
    "bolt",
    "bolt.slash",
    "book",
    "briefcase",
    "calendar",
    "cart",
    "chart.bar",
    "chart.xyaxis.line",
    "checkmark",
    "checkmark.circle.fill",
    "chevron.down",
    "chevron.left",
    "chevron.right",
    "clock.arrow.circlepath",
    "cloud",
    "cpu",
    "cylinder",
    "cylinder.fill",
    "doc.on.doc",
    "ellipsis.circle",
    "exclamationmark.arrow.circlepath",
    "exclamationmark.circle.fill",
    "exclamationmark.triangle",
    "exclamationmark.triangle.fill",
    "externaldrive",
    "eye",
    "eye.slash",
    "flask",
    "folder",
    "gamecontroller",
    "gearshape",
    "globe",
    "hammer",
    "hammer.fill",
    "heart",
    "heart.text.square",
    "hourglass",
    "house",
    "info.circle",
    "info.circle.fill",
    "internaldrive",
    "key",
    "leaf",
    "lock",
    "lock.fill",
    "lock.shield",
    "magnifyingglass",
    "memorychip",
    "minus",
    "moon.zzz",
    "network",
    "play",
    "plus",
    "point.3.connected.trianglepath.dotted",
    "power",
    "rectangle.compress.vertical",
    "rectangle.expand.vertical",
    "server.rack",
    "shield.lefthalf.filled",
    "shippingbox",
    "shippingbox.fill",
    "square.3.layers.3d",
    "square.stack.3d.down.right.fill",
    "square.stack.3d.up",
    "star",
    "stop",
    "stop.circle",
    "tag",
    "terminal",
    "xmark.circle.fill",
    "xmark.octagon",
};

// Converting to one pixel format matters for the comparisons with ==, since images of different
// formats count as unequal even when they look alike.
QImage render(const QString& name, QColor tint, int side = 48) {
    return Symbols::pixmap(name, side, tint).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Counts pixels more than half opaque, so the faint edges left by smoothing do not add to the
// figure.
int inkedPixels(const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            n += qAlpha(image.pixel(x, y)) > 128 ? 1 : 0;
        }
    }
    return n;
}

TEST(SymbolsTest, EveryNameTheViewsUseHasADrawingOfItsOwn) {
    const QImage fallback = render(QStringLiteral("no.such.symbol"), Qt::black);
    for (const char* raw : namesTheViewsUse) {
        QString name = QString::fromLatin1(raw);
        EXPECT_TRUE(Symbols::has(name)) << raw;
        EXPECT_NE(Symbols::resourcePath(name), Symbols::resourcePath(QStringLiteral("no.such")))
            << raw;
        // The file is also loaded directly, so a drawing that cannot be parsed is reported as such
        // and not just as a picture that looks wrong.
        QSvgRenderer renderer(Symbols::resourcePath(name));
        EXPECT_TRUE(renderer.isValid()) << raw;
        QImage image = render(name, Qt::black);
        int inked = inkedPixels(image);
        // Something visible, and not a solid square.
        EXPECT_GT(inked, 48 * 48 / 30) << raw;
        EXPECT_LT(inked, 48 * 48 * 3 / 4) << raw;
        EXPECT_NE(image, fallback) << raw;
    }
}

TEST(SymbolsTest, EveryHeldDrawingIsValidAndDistinct) {
    QStringList names = Symbols::names();
    for (const char* raw : namesTheViewsUse) {
        EXPECT_TRUE(names.contains(QString::fromLatin1(raw))) << raw;
    }
    // Each picture is compared with those before it, so each pair is checked once. All are drawn
    // in black, which leaves the shape as the only difference; a failure names the later of the
    // two.
    QList<QImage> seen;
    for (const QString& name : names) {
        EXPECT_TRUE(QSvgRenderer(Symbols::resourcePath(name)).isValid()) << name.toStdString();
        QImage image = render(name, Qt::black);
        EXPECT_FALSE(seen.contains(image)) << name.toStdString() << " looks like another one";
        seen << image;
    }
}

TEST(SymbolsTest, EveryDrawingOfTheFolderIsHeld) {
    // A drawing added to the folder but not listed in symbols.qrc is never found by its name.
    const QDir folder(QString::fromUtf8(CORVANE_TEST_DATA) +
                      QStringLiteral("/../../corvane/resources/symbols"));
    // The lists must be equal in both directions: a file that is not held fails, and so does a
    // held name without a file.
    QStringList files = folder.entryList({QStringLiteral("*.svg")}, QDir::Files);
    // Stops with the folder's path when nothing is found there, as a wrong path would otherwise
    // show up as a long list of missing names.
    ASSERT_FALSE(files.isEmpty()) << folder.path().toStdString();
    for (QString& file : files) {
        // Takes off ".svg" alone and leaves the dots inside a name: "bell.slash.svg" becomes
        // "bell.slash".
        file.chop(4);
    }
    QStringList held = Symbols::names();
    // The comparison goes by position, so both lists need the same order.
    files.sort();
    held.sort();
    EXPECT_EQ(held, files);
}

TEST(SymbolsTest, UnknownOrMalformedNamesGetTheNeutralFallback) {
    const QImage fallback = render(QStringLiteral("no.such.symbol"), Qt::black);
    // The fallback has to be visible; otherwise the comparisons below would also hold for empty
    // pictures.
    EXPECT_GT(inkedPixels(fallback), 0);
    const char* const names[] = {"",
                                 "no.such.symbol",
                                 "Server.Rack",
                                 "server.rack ",
                                 "../symbol-fallback",
                                 "server..rack",
                                 ":/symbols/cpu",
                                 "symbols/cpu",
                                 ".cpu",
                                 "cpu."};
    // Names have to match exactly: another case, a blank at the end, a doubled or outer dot, or a
    // path in place of a name all lead to the fallback, even where "server.rack" or "cpu" itself
    // is held.
    for (const char* raw : names) {
        QString name = QString::fromLatin1(raw);
        EXPECT_FALSE(Symbols::has(name)) << raw;
        EXPECT_EQ(render(name, Qt::black), fallback) << raw;
    }
}

TEST(SymbolsTest, PaintsInTheTintItIsGiven) {
    for (QColor tint : {QColor(255, 59, 48), QColor(10, 132, 255), QColor(235, 235, 235)}) {
        QImage image = render(QStringLiteral("lock.fill"), tint);
        int inked = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                QRgb p = image.pixel(x, y);
                // Only fully opaque pixels are compared, because smoothed edges are partly
                // transparent and their colour can be off by rounding.
                if (qAlpha(p) == 255) {
                    ++inked;
                    EXPECT_EQ(QColor(p).rgb(), tint.rgb());
                }
            }
        }
        // Without a minimum, a picture with no opaque pixel would pass, as the comparison above
        // would not run at all.
        EXPECT_GT(inked, 100);
    }
}

TEST(SymbolsTest, PaintKeepsTheSymbolSquareAndSharpOnHighDensity) {
    // 120 by 80 pixels at a ratio of 2 give the painter a canvas of 60 by 40 points. The pixel
    // reads further down ignore the ratio, hence their factor of 2.
    QImage canvas(120, 80, QImage::Format_ARGB32_Premultiplied);
    canvas.setDevicePixelRatio(2);
    canvas.fill(Qt::transparent);
    {
        // The inner block ends the painter before the canvas is read.
        QPainter painter(&canvas);
        Symbols::paint(painter, QRectF(0, 0, 60, 40), QStringLiteral("stop"), Qt::black);
    }
    // A 40-point square centred in the 60 by 40 rectangle: nothing left of x 10 or right of 50.
    auto column = [&](int px) {
        int n = 0;
        for (int y = 0; y < canvas.height(); ++y) {
            // Even the faintest ink counts here, so the columns outside the square must be
            // completely clear.
            n += qAlpha(canvas.pixel(px, y)) > 0 ? 1 : 0;
        }
        return n;
    };
    EXPECT_EQ(column(2 * 9), 0);
    EXPECT_EQ(column(2 * 51), 0);
    EXPECT_GT(column(2 * 30), 0);
}

/// Small symbols made of dots keep them apart at the sizes the views draw them: along the middle
/// row, ring, each dot and ring again are separate runs of ink with clear pixels between them.
TEST(SymbolsTest, DotsStayDistinctAtTheirSmallSizes) {
    const struct {
        const char* name;
        int side;
        qreal ratio;
        int runs;  // ring, three dots, ring
    } cases[] = {
        {"ellipsis.circle", 12, 1.0, 5},
        {"ellipsis.circle", 12, 2.0, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.side) + " x" +
                     std::to_string(c.ratio));
        // 12 pixels at ratio 1 and 24 at ratio 2. Both are even, so the middle lies between two
        // rows: 5 and 6, or 11 and 12.
        const int pixels = static_cast<int>(c.side * c.ratio);
        QImage canvas(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
        canvas.setDevicePixelRatio(c.ratio);
        canvas.fill(Qt::transparent);
        {
            QPainter painter(&canvas);
            painter.setRenderHint(QPainter::Antialiasing);
            Symbols::paint(painter, QRectF(0, 0, c.side, c.side), QString::fromLatin1(c.name),
                           Qt::black);
        }
        // The darker of the two middle rows for each column.
        std::vector<int> ink;
        for (int x = 0; x < pixels; ++x) {
            // With the stronger of both rows taken, a gap counts as clear only if it is clear in
            // both.
            ink.push_back(std::max(qAlpha(canvas.pixel(x, pixels / 2 - 1)),
                                   qAlpha(canvas.pixel(x, pixels / 2))));
        }
        // Alpha from 160 up is ink and up to 64 is clear; values between end a run but do not
        // count as a gap. So 200, 40, 200 gives two runs that pass, while 200, 100, 200 also gives
        // two but fails the check for a clear pixel.
        int runs = 0;
        bool inRun = false;
        // Starts as true because the first run, the ring's left side, may begin at the very edge.
        bool clearSince = true;
        for (int alpha : ink) {
            if (alpha >= 160 && !inRun) {
                EXPECT_TRUE(clearSince) << "no clear pixel before run " << runs + 1;
                ++runs;
                inRun = true;
                clearSince = false;
            } else if (alpha < 160) {
                inRun = false;
                // A clear pixel stays remembered until the next run starts, even if greyer ones
                // follow it, as in 200, 40, 100, 200.
                clearSince = clearSince || alpha <= 64;
            }
        }
        EXPECT_EQ(runs, c.runs);
    }
}

}  // namespace
