// What tray_host_check reads from pictures of a tray host's panel: the pixels that stand out, the
// item that appeared between two pictures, and the panel's own colour.
#pragma once

#include <QImage>
#include <QRect>

class QColor;

namespace trayhostpixels {

/// Whether `colour` is near enough the status dot's `dot` to count as the dot.
bool isDot(const QColor& colour, const QColor& dot);

/// Pixels of `picture` that reach 3:1 against `panel`, other than those of the status dot.
int standingOut(const QImage& picture, const QColor& panel, const QColor& dot);

/// Where `after` differs from `before`: columns that changed, grouped where less than 5 unchanged
/// columns part them; the item is the group with the most changed pixels (others are items that
/// a host moved or redrew). Empty when nothing changed.
QRect changedGroup(const QImage& before, const QImage& after);

/// The commonest colour of `image`.
QRgb commonest(const QImage& image);

}  // namespace trayhostpixels
