#pragma once

#include <QPainter>
#include <QPen>
#include <QRectF>
#include <QWidget>

#include "corvane/kit/Theme.h"

namespace corvane::focusring {

/// Whether a painted control shows that it has the keyboard: it has the focus, and the focus came
/// from the keyboard (a click leaves no ring, as the desktop's own controls do).
inline bool shown(const QWidget* widget) {
    return widget != nullptr && widget->hasFocus() && widget->window() != nullptr &&
           widget->window()->testAttribute(Qt::WA_KeyboardFocusChange);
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

/// The ring around a control with the keyboard's focus, in the accent colour, along a rounded
/// rectangle: the same ring as the switches of the settings pages.
inline void paint(QPainter& painter, const QRectF& rect, qreal radius) {
    QColor ring = Theme::accent();
    ring.setAlphaF(0.5f);
    paint(painter, rect, radius, ring);
}

}  // namespace corvane::focusring
