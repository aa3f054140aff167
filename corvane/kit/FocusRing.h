#pragma once

#include <QColor>
#include <QPainter>
#include <QPalette>
#include <QPen>
#include <QRectF>
#include <QWidget>

#include <functional>
#include <vector>

#include "corvane/kit/Surface.h"
#include "corvane/kit/Theme.h"

namespace corvane::focusring {

/// Whether a painted control shows that it has the keyboard: it has the focus, and the focus came
/// from the keyboard (a click leaves no ring, as the desktop's own controls do).
inline bool shown(const QWidget* widget) {
    return widget != nullptr && widget->hasFocus() && widget->window() != nullptr &&
           widget->window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

/// The contrast the ring keeps against what it is drawn over and beside: a little above 3:1, so
/// that the rounding of colours laid over one another cannot take it below.
inline constexpr double ringContrast = 3.1;

/// `top` laid over `below` where both may be translucent: the colour, itself translucent, that
/// the two show together over whatever lies beneath them.
inline QColor laidOver(const QColor& top, const QColor& below) {
    const float a = top.alphaF() + below.alphaF() * (1 - top.alphaF());
    if (a <= 0) {
        return Qt::transparent;
    }
    const auto mix = [&](float t, float b) {
        return (t * top.alphaF() + b * below.alphaF() * (1 - top.alphaF())) / a;
    };
    QColor out;
    out.setRgbF(mix(top.redF(), below.redF()), mix(top.greenF(), below.greenF()),
                mix(top.blueF(), below.blueF()), a);
    return out;
}

/// The faces of a control drawn by the kit: the card's colour, with a divider's frame on it.
inline std::vector<QColor> cardFaces() {
    return {Theme::card(), laidOver(Theme::divider(), Theme::card())};
}

/// The ring's colour for a control drawn by `widget`: the accent in the shade that stands out at
/// 3:1 against every surface that can lie behind the widget and against `under`, the colours the
/// control itself shows where the ring goes when it has no focus (each laid over those surfaces
/// when translucent).
inline QColor colour(const QWidget* widget, const std::vector<QColor>& under = {}) {
    std::vector<QColor> against = surface::behind(widget);
    const std::vector<QColor> surfaces = against;
    for (const QColor& own : under) {
        for (const QColor& below : surfaces) {
            against.push_back(Theme::over(own, below));
        }
    }
    return Theme::legibleShade(Theme::accent(AccentUse::mark), against, ringContrast);
}

/// The ring in a colour of its own, for a control filled in the accent colour (a selected row),
/// where the accent would not stand out.
inline void paint(QPainter& painter, const QRectF& rect, qreal radius, const QColor& ring) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(ring, 2));
    painter.drawRoundedRect(rect, radius, radius);
    painter.restore();
}

/// The ring around a control with the keyboard's focus, in the accent, along a rounded rectangle:
/// the same ring as the switches of the settings pages. It stands out against the surface behind
/// the widget painted on and against a control face of the card colour with a divider's frame.
inline void paint(QPainter& painter, const QRectF& rect, qreal radius) {
    const auto* widget = dynamic_cast<const QWidget*>(painter.device());
    paint(painter, rect, radius,
          widget != nullptr ? colour(widget, cardFaces()) : Theme::accent(AccentUse::mark));
}

/// The colours a control itself shows where its ring goes, in each look it can take (at rest,
/// under the pointer, pressed, on, selected), asked again at every paint so that they follow
/// light and dark.
using Faces = std::function<std::vector<QColor>()>;

/// Draws the ring over `control` after the control has painted itself, whenever it has the
/// keyboard's focus: along its edge, one pixel in, with corners of `radius`, in the shade that
/// stands out against every surface behind the control, the looks it declares itself, and
/// `faces`. Without `faces`, a card-coloured face with a divider's frame. The one way a control
/// whose ring follows its edge shows it (`makeKeyboardStop` calls it); a control whose ring
/// takes another shape paints it in its own paint event with `paint` and `colour`.
void attach(QWidget* control, qreal radius, Faces faces = {});

/// The same for a stock control that keeps keys of its own (a combo or spin box) painted by the
/// style: its faces are the ones the style draws from the palette, in every state. A stock button
/// that is a Tab stop takes `makeKeyboardStop`, which attaches the ring.
void attach(QWidget* control);

/// The colours a style paints a stock control's face and frame in, from `palette`: its button and
/// base colours in each state, their shading, and a frame darker or lighter than the window.
std::vector<QColor> styledFaces(const QPalette& palette);

}  // namespace corvane::focusring
