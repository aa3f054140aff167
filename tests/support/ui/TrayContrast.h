#pragma once

// How a tray picture stands out from the panel it sits on, as the tests of the tray's pictures
// and tray_host_check measure it: the colour the glyph is mostly drawn in, against the panel's.

#include <QColor>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

#include "corvane/shell/tray/TrayPicture.h"

namespace corvane::testing {

/// Colours this close to each other count as one: a panel's gradient or noise, a dot's blend.
inline bool trayContrastAlike(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
               std::abs(a.blue() - b.blue()) <
           24;
}

/// How the body of a tray picture stands out from a panel of the colour `panel`: the contrast
/// with it of the colour that most of the picture's opaque pixels have, near colours counted as
/// one, the status dot left out (so a thin edge or the blend along a border does not count
/// where a fill is most of the glyph). 1 when nothing is opaque.
inline double bodyContrast(const QImage& picture, const QColor& panel,
                           std::optional<QColor> dot = std::nullopt) {
    // The picture's opaque pixels are sorted into bins of near colours; the body is the bin that
    // covers the most of it. The blend along a border spreads over many bins, a fill or an edge
    // of one colour keeps to one, so the body is the colour the glyph is mostly drawn in.
    struct Bin {
        int count = 0;
        double red = 0;
        double green = 0;
        double blue = 0;
    };
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    std::map<int, Bin> bins;
    for (int y = 0; y < argb.height(); ++y) {
        for (int x = 0; x < argb.width(); ++x) {
            const QColor c = QColor::fromRgba(argb.pixel(x, y));
            if (c.alpha() < 250 || (dot && trayContrastAlike(c, *dot))) {
                continue;
            }
            Bin& bin = bins[(c.red() / 16) << 8 | (c.green() / 16) << 4 | (c.blue() / 16)];
            ++bin.count;
            bin.red += c.red();
            bin.green += c.green();
            bin.blue += c.blue();
        }
    }
    if (bins.empty()) {
        return 1;
    }
    const Bin& body = std::max_element(bins.begin(), bins.end(), [](const auto& a, const auto& b) {
                          return a.second.count < b.second.count;
                      })->second;
    const QColor colour(int(std::lround(body.red / body.count)),
                        int(std::lround(body.green / body.count)),
                        int(std::lround(body.blue / body.count)));
    return contrastRatio(colour, panel);
}

/// How the fill of a glyph on a panel stands out from the panel's colour `panel`, from pictures of
/// the same place without the glyph (`before`) and with it (`after`): the body colour (as
/// `bodyContrast` finds it) of the changed pixels whose eight neighbours changed too, the inside
/// of the glyph's shape, without its outermost pixels, where an edge of another colour lies. The
/// status dot is left out. 1 when nothing changed.
inline double fillContrast(const QImage& before, const QImage& after, const QColor& panel,
                           std::optional<QColor> dot = std::nullopt) {
    const QImage was = before.convertToFormat(QImage::Format_RGB32);
    const QImage now = after.convertToFormat(QImage::Format_RGB32);
    if (was.size() != now.size() || now.isNull()) {
        return 1;
    }
    const auto changed = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < now.width() && y < now.height() &&
               now.pixel(x, y) != was.pixel(x, y);
    };
    // The inside: what changed where everything round it changed as well. A glyph too thin to
    // have an inside is judged by all it changed.
    QImage inside(now.size(), QImage::Format_ARGB32);
    QImage all(now.size(), QImage::Format_ARGB32);
    inside.fill(Qt::transparent);
    all.fill(Qt::transparent);
    bool anyInside = false;
    for (int y = 0; y < now.height(); ++y) {
        for (int x = 0; x < now.width(); ++x) {
            if (!changed(x, y)) {
                continue;
            }
            all.setPixel(x, y, now.pixel(x, y));
            bool surrounded = true;
            for (int dy = -1; dy <= 1 && surrounded; ++dy) {
                for (int dx = -1; dx <= 1 && surrounded; ++dx) {
                    surrounded = changed(x + dx, y + dy);
                }
            }
            if (surrounded) {
                inside.setPixel(x, y, now.pixel(x, y));
                anyInside = true;
            }
        }
    }
    return bodyContrast(anyInside ? inside : all, panel, dot);
}

}  // namespace corvane::testing
