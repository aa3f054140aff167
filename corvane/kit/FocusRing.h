#pragma once

#include <QColor>
#include <QPainter>
#include <QPen>
#include <QRectF>
#include <QWidget>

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
          widget != nullptr
              ? colour(widget, {Theme::card(), Theme::over(Theme::divider(), Theme::card())})
              : Theme::accent(AccentUse::mark));
}

/// Draws the ring over a stock control (a combo box, a spin box) after the control painted
/// itself, whenever it has the keyboard's focus: along its edge, where the style draws its
/// frame, in a shade that stands out against that frame and the control's face too.
void attach(QWidget* control);

}  // namespace corvane::focusring
