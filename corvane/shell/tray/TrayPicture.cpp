#include "corvane/shell/tray/TrayPicture.h"

#include <QFont>
#include <QGuiApplication>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "corvane/shell/tray/StatusIcon.h"

namespace corvane {

namespace {

// Below this narrowing a readout's unit ("%", a currency sign) is left out: the figure matters;
// below the second a large figure is shortened ("1.2k").
constexpr qreal trayMinSqueezeWithUnit = 0.6;
constexpr qreal trayMinSqueezeInFull = 0.5;
// The path of a text is built at this pixel size and scaled to the slot.
constexpr int trayPathPixels = 100;

double trayLuminance(const QColor& colour) {
    auto channel = [](double c) {
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = colour.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) +
           0.0722 * channel(rgb.blueF());
}

QFont trayReadoutFont() {
    QFont font = QGuiApplication::font();
    font.setPixelSize(trayPathPixels);
    font.setWeight(QFont::Bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

QPainterPath trayTextPath(const QString& text) {
    QPainterPath path;
    path.addText(0, 0, trayReadoutFont(), text);
    return path;
}

/// Height of the digits above the baseline at the path size.
qreal trayDigitHeight() {
    static const qreal height = [] {
        const QRectF box = trayTextPath(QStringLiteral("0123456789")).boundingRect();
        return -box.top();
    }();
    return height;
}

/// The readout without a leading or trailing unit: "93%" gives "93", "€1,234" gives "1,234".
QString trayFigure(const QString& text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && !text.at(first).isDigit()) {
        ++first;
    }
    while (last > first && !text.at(last - 1).isDigit()) {
        --last;
    }
    return first < last ? text.mid(first, last - first).trimmed() : text;
}

/// A whole number of four digits or more in short form: "1,234" gives "1.2k", "48,210" gives
/// "48k"; anything else stays as it is.
QString trayCompact(const QString& figure) {
    QString digits;
    for (QChar c : figure) {
        if (c.isDigit()) {
            digits += c;
        } else if (c.isLetter()) {
            return figure;
        }
    }
    if (digits.size() < 4) {
        return figure;
    }
    const double value = digits.toDouble();
    static const std::pair<double, QLatin1Char> steps[] = {
        {1e9, QLatin1Char('G')}, {1e6, QLatin1Char('M')}, {1e3, QLatin1Char('k')}};
    for (const auto& [step, suffix] : steps) {
        if (value >= step) {
            const double scaled = value / step;
            // One decimal below ten ("1.2k"), none above ("48k"); never rounded up past a step.
            const double shown = scaled < 10 ? std::floor(scaled * 10) / 10 : std::floor(scaled);
            return QLocale::c().toString(shown, 'g', 3) + suffix;
        }
    }
    return figure;
}

/// Fills `path` (in pixels) with the ink: first its edge in the outline colour, then the fill.
void trayPaintInk(QPainter& painter, const QPainterPath& path, const TrayInk& ink, qreal edge) {
    if (ink.outline) {
        QPainterPathStroker stroker;
        stroker.setWidth(2 * edge);
        stroker.setJoinStyle(Qt::RoundJoin);
        stroker.setCapStyle(Qt::RoundCap);
        painter.fillPath(stroker.createStroke(path).united(path), *ink.outline);
    }
    painter.fillPath(path, ink.fill);
}

QImage trayCanvas(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

}  // namespace

TrayInk TrayInk::fromHost(const QColor& foreground) {
    QColor fill = foreground.toRgb();
    fill.setAlpha(255);
    return TrayInk{fill, std::nullopt};
}

TrayInk TrayInk::forAppearance(Appearance appearance) {
    // Near black and near white: the fill follows the desktop's appearance, the edge makes it
    // read on a panel of the other kind.
    const QColor dark(0x1c, 0x1c, 0x1e);
    const QColor light(0xf5, 0xf5, 0xf7);
    return appearance == Appearance::dark ? TrayInk{light, dark} : TrayInk{dark, light};
}

TrayInk TrayInk::forPanel(const QColor& panel) {
    const TrayInk dark = forAppearance(Appearance::light);
    const TrayInk light = forAppearance(Appearance::dark);
    const QColor opaque = panel.toRgb();
    return contrastRatio(dark.fill, opaque) >= contrastRatio(light.fill, opaque)
               ? TrayInk{dark.fill, std::nullopt}
               : TrayInk{light.fill, std::nullopt};
}

TrayInk TrayInk::forPanelTone(Appearance tone) {
    // Our own ink for the opposite appearance: its fill is made for a panel of this tone.
    return TrayInk{forAppearance(tone).fill, std::nullopt};
}

TrayInk TrayInk::forAnyPanel(Appearance appearance) {
    // No one grey reads on every bar: a middle one fades on the middle tones of many bar themes.
    // Near black beside near white does, one of them by at least 3.9:1. The edge is a sixteenth
    // of the picture: 4 pixels of the largest one, a pixel still when a bar shows it at 16.
    TrayInk ink = forAppearance(appearance);
    ink.edge = 1.0 / 16;
    return ink;
}

double contrastRatio(const QColor& a, const QColor& b) {
    const double la = trayLuminance(a);
    const double lb = trayLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

namespace TrayPicture {

QImage glyph(int size, std::optional<QColor> dot, const TrayInk& ink) {
    QImage image = trayCanvas(size);
    const qreal scale = size / StatusIcon::size.width();
    QTransform toPixels;
    toPixels.translate(0, (size - StatusIcon::size.height() * scale) / 2);
    toPixels.scale(scale, scale);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    trayPaintInk(painter, toPixels.map(StatusIcon::rack()), ink, std::max(1.0, size * ink.edge));
    if (dot) {
        QPainterPath ring;
        ring.addEllipse(StatusIcon::ringRect());
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        painter.fillPath(toPixels.map(ring), Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        QPainterPath disc;
        disc.addEllipse(StatusIcon::dotRect());
        QColor colour = *dot;
        colour.setAlpha(255);
        painter.fillPath(toPixels.map(disc), colour);
    }
    return image;
}

TrayReadoutLayout readoutLayout(QSize slot, const QString& text, bool withDot) {
    const int high = slot.height();
    const int wide = slot.width();
    const int topPad = std::max(1, int(std::lround(high * 0.08)));
    const int bottomPad = std::max(1, int(std::lround(high * 0.03)));
    const int markHeight = std::max(2, int(std::lround(high * 0.14)));
    const int gap = std::max(1, int(std::lround(high * 0.06)));
    const int side = std::max(1, int(std::lround(wide * 0.04)));
    const qreal digitHeight = high - topPad - bottomPad - markHeight - gap;
    const qreal width = wide - 2 * side;
    const qreal scale = digitHeight / trayDigitHeight();

    TrayReadoutLayout layout;
    layout.shown = text;
    qreal natural = trayTextPath(text).boundingRect().width() * scale;
    if (natural > width && width / natural < trayMinSqueezeWithUnit) {
        const QString figure = trayFigure(text);
        if (figure != text) {
            layout.shown = figure;
            natural = trayTextPath(figure).boundingRect().width() * scale;
        }
    }
    if (natural > width && width / natural < trayMinSqueezeInFull) {
        const QString shorter = trayCompact(layout.shown);
        if (shorter != layout.shown) {
            layout.shown = shorter;
            natural = trayTextPath(shorter).boundingRect().width() * scale;
        }
    }
    layout.squeeze = natural > width ? width / natural : 1.0;
    const qreal drawn = natural * layout.squeeze;
    // Without a mark the digits sit in the middle of the slot.
    const qreal top = withDot ? topPad : (high - digitHeight) / 2;
    layout.digits = QRectF((wide - drawn) / 2, top, drawn, digitHeight);
    if (withDot) {
        const qreal markWidth = std::clamp(drawn, std::min(wide * 0.5, width), width);
        layout.mark =
            QRectF((wide - markWidth) / 2, topPad + digitHeight + gap, markWidth, markHeight);
    }
    return layout;
}

QImage readout(QSize slot, const QString& text, std::optional<QColor> dot, const TrayInk& ink) {
    const TrayReadoutLayout layout = readoutLayout(slot, text, dot.has_value());
    const QPainterPath path = trayTextPath(layout.shown);
    const qreal scale = layout.digits.height() / trayDigitHeight();
    QTransform toPixels;
    toPixels.translate(layout.digits.left(), layout.digits.bottom());
    toPixels.scale(scale * layout.squeeze, scale);
    toPixels.translate(-path.boundingRect().left(), 0);

    QImage image(slot, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    trayPaintInk(painter, toPixels.map(path), ink, std::max(1.0, slot.height() * ink.edge));
    if (dot) {
        QColor colour = *dot;
        colour.setAlpha(255);
        const qreal radius = layout.mark.height() / 2;
        painter.setBrush(colour);
        painter.drawRoundedRect(layout.mark, radius, radius);
    }
    return image;
}

QImage forSlot(QSize slot, const QString& text, std::optional<QColor> dot, const TrayInk& ink) {
    if (slot.isEmpty()) {
        return {};
    }
    if (!text.isEmpty()) {
        return readout(slot, text, dot, ink);
    }
    const int side = std::min(slot.width(), slot.height());
    if (slot.width() == slot.height()) {
        return glyph(side, dot, ink);
    }
    QImage image(slot, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.drawImage((slot.width() - side) / 2, (slot.height() - side) / 2, glyph(side, dot, ink));
    return image;
}

QString labelGuide(MenuBarReadout kind, const QString& current) {
    switch (kind) {
        case MenuBarReadout::none:
            return {};
        case MenuBarReadout::cpu:
            return QStringLiteral("100%");
        case MenuBarReadout::alerts:
            return QStringLiteral("99");
        case MenuBarReadout::cost: {
            QString guide = current;
            for (QChar& c : guide) {
                if (c.isDigit()) {
                    c = QLatin1Char('8');
                }
            }
            return guide;
        }
    }
    return {};
}

}  // namespace TrayPicture

namespace TrayBackdrop {

std::optional<QColor> commonest(const QImage& image, const QRect& leaveOut) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    std::map<QRgb, int> counts;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            if (!leaveOut.contains(x, y)) {
                ++counts[line[x] | 0xff000000u];
            }
        }
    }
    if (counts.empty()) {
        return std::nullopt;
    }
    const auto most =
        std::max_element(counts.begin(), counts.end(),
                         [](const auto& a, const auto& b) { return a.second < b.second; });
    return QColor::fromRgb(most->first);
}

bool blank(const QImage& image) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    if (rgb.isNull()) {
        return true;
    }
    const QRgb first = rgb.pixel(0, 0);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            if (line[x] != first) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace TrayBackdrop

}  // namespace corvane
