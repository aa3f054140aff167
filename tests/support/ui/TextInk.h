#pragma once

// Texts as drawn, read off their pixels: a view drawn over the opaque surface that shows below
// it, and of a text's pixels the ink (the pixel that stands out most) against the surface under
// the text (the colour most of the text's box shows).

#include <QColor>
#include <QImage>
#include <QLabel>
#include <QMap>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "corvane/kit/Theme.h"
#include "support/ui/DrawnTexts.h"

namespace corvane::testing {

/// The widget and its children drawn at twice their size over an opaque surface (the panel's or
/// the window's colour as the desktop shows it below a view that fills no background itself).
inline QImage drawnOver(QWidget& widget, const QColor& surface) {
    QImage image(widget.size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    QColor opaque = surface;
    opaque.setAlphaF(1.0f);
    image.fill(opaque);
    widget.render(&image, {}, {}, QWidget::DrawChildren);
    return image;
}

/// Of the image's pixels within `area` (in the widget's coordinates; the whole image when
/// empty), the one that differs most from `surface`: the ink of a text.
inline QColor inkOf(const QImage& image, const QColor& surface, const QRect& area = {}) {
    const qreal ratio = image.devicePixelRatio();
    const QRect pixels =
        area.isEmpty()
            ? image.rect()
            : QRect(area.topLeft() * ratio, area.size() * ratio).intersected(image.rect());
    QColor ink = surface;
    double best = 1;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
        for (int x = pixels.left(); x <= pixels.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (const double c = Theme::contrast(pixel, surface); c > best) {
                best = c;
                ink = pixel;
            }
        }
    }
    return ink;
}

/// The colour most pixels within `area` (widget coordinates) show: the surface under a text.
inline QColor surfaceUnder(const QImage& image, const QRect& area) {
    const qreal ratio = image.devicePixelRatio();
    const QRect pixels =
        QRect(area.topLeft() * ratio, area.size() * ratio).intersected(image.rect());
    QMap<QRgb, int> seen;
    QRgb common = 0;
    int most = 0;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
        for (int x = pixels.left(); x <= pixels.right(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (const int n = ++seen[pixel]; n > most) {
                most = n;
                common = pixel;
            }
        }
    }
    return QColor::fromRgb(common);
}

/// The box of the first text `painter` paints itself that contains `text`, in `top`'s
/// coordinates (`painter` is `top` or lies inside it): from the text's ascent above its baseline
/// to a quarter of it below, as wide as the text.
inline std::optional<QRect> drawnTextBox(QWidget& painter, const QString& text, QWidget& top) {
    drawntexts::RecordingDevice device(painter);
    painter.render(&device, QPoint(), QRegion(), QWidget::RenderFlags());
    for (const drawntexts::Run& run : device.engine.runs) {
        if (run.text.contains(text)) {
            const QRectF box(run.baseline.x(), run.baseline.y() - run.ascent, run.width,
                             run.ascent * 1.25);
            return box.toAlignedRect().translated(painter.mapTo(&top, QPoint(0, 0)));
        }
    }
    return std::nullopt;
}

/// The first label inside `root` whose text is `text`.
inline QLabel* labelShowing(QWidget& root, const QString& text) {
    for (QLabel* label : root.findChildren<QLabel*>()) {
        if (label->text() == text) {
            return label;
        }
    }
    return nullptr;
}

/// A text as drawn: its ink, the surface under it, and their contrast.
struct TextReading {
    QColor ink;
    QColor surface;
    double contrast = 1;
};

/// Reads `text` as `painter` paints it inside `top`, with `top` drawn over `below`.
inline std::optional<TextReading> readText(QWidget& top, QWidget& painter, const QString& text,
                                           const QColor& below) {
    const std::optional<QRect> box = drawnTextBox(painter, text, top);
    if (!box) {
        return std::nullopt;
    }
    const QImage image = drawnOver(top, below);
    TextReading out;
    out.surface = surfaceUnder(image, *box);
    out.ink = inkOf(image, out.surface, *box);
    out.contrast = Theme::contrast(out.ink, out.surface);
    return out;
}

/// Whether `ink` is a shade of `status` (the same hue within 25 degrees, and not a grey).
inline bool isShadeOf(const QColor& ink, ThemeColor status) {
    const QColor base = Theme::color(status, Appearance::light);
    if (ink.hsvSaturationF() < 0.35) {
        return false;
    }
    int apart = std::abs(ink.hsvHue() - base.hsvHue());
    apart = std::min(apart, 360 - apart);
    return apart <= 25;
}

}  // namespace corvane::testing
