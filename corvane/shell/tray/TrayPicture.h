#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QSize>
#include <QString>

#include <optional>

#include "corvane/core/MenuBarReadout.h"
#include "corvane/kit/Theme.h"

namespace corvane {

/// The colours of the tray picture. A tray that tells its foreground colour gets the glyph in
/// that colour; on a panel whose colour we measured, or whose tone we know, the glyph is near
/// black or near white, whichever stands out more; on a tray of which nothing is known the glyph
/// takes the text colour of our own appearance with a thin edge of the opposite colour, and on a
/// bar that may be of any colour the same with a wide edge.
struct TrayInk {
    QColor fill;
    std::optional<QColor> outline;
    /// The outline's width as a share of the picture's height (at least one pixel).
    qreal edge = 1.0 / 24;

    bool operator==(const TrayInk& other) const = default;

    static TrayInk fromHost(const QColor& foreground);
    static TrayInk forAppearance(Appearance appearance);
    /// For a panel of this colour.
    static TrayInk forPanel(const QColor& panel);
    /// For a panel of this tone, of which the colour is not known.
    static TrayInk forPanelTone(Appearance tone);
    /// For a bar that may be of any colour and cannot be measured: near black and near white,
    /// one the fill and the other a wide edge, so that one of them stands out by 3:1 from a bar
    /// of any colour. The fill follows `appearance`, the likelier tone of the bar being the
    /// opposite one. The edge stays a pixel wide or more where a bar scales the largest picture
    /// down to a quarter of its size.
    static TrayInk forAnyPanel(Appearance appearance);
};

/// Where the readout's parts land in a slot, in pixels.
struct TrayReadoutLayout {
    /// The text as drawn: the readout, or its figure alone when the unit does not fit.
    QString shown;
    /// The digits' box (from their top to the baseline).
    QRectF digits;
    /// The coloured mark of the status dot under the digits; empty without a dot.
    QRectF mark;
    /// Horizontal scale of the text against its natural width (1 = not narrowed).
    qreal squeeze = 1;
};

/// Pictures of the tray item for the sizes trays ask for. Pure functions of their arguments.
namespace TrayPicture {

/// The rack glyph with the status dot, in a square of `size` pixels.
QImage glyph(int size, std::optional<QColor> dot, const TrayInk& ink);

/// The readout filling a slot (square when given one number): digits at least 60% of its
/// height, the dot as a bar under them.
QImage readout(QSize slot, const QString& text, std::optional<QColor> dot, const TrayInk& ink);
TrayReadoutLayout readoutLayout(QSize slot, const QString& text, bool withDot);
inline QImage readout(int slot, const QString& text, std::optional<QColor> dot,
                      const TrayInk& ink) {
    return readout(QSize(slot, slot), text, dot, ink);
}
inline TrayReadoutLayout readoutLayout(int slot, const QString& text, bool withDot) {
    return readoutLayout(QSize(slot, slot), text, withDot);
}

/// What an XEmbed slot shows: the readout filling the slot when there is one, else the glyph,
/// centred in a slot that is not square.
QImage forSlot(QSize slot, const QString& text, std::optional<QColor> dot, const TrayInk& ink);
inline QImage forSlot(int slot, const QString& text, std::optional<QColor> dot,
                      const TrayInk& ink) {
    return forSlot(QSize(slot, slot), text, dot, ink);
}

/// The widest text a readout of this kind takes, for trays that reserve room for the label.
/// `current` gives the currency and separators of a cost.
QString labelGuide(MenuBarReadout kind, const QString& current);

}  // namespace TrayPicture

/// WCAG contrast ratio of two opaque colours (1 to 21).
double contrastRatio(const QColor& a, const QColor& b);

/// Readings of a panel's pixels, around the tray item or under it. Pure functions.
namespace TrayBackdrop {

/// The commonest colour of `image` outside `leaveOut` (image coordinates); none when no pixel
/// is left.
std::optional<QColor> commonest(const QImage& image, const QRect& leaveOut = QRect());

/// Whether every pixel of `image` has one colour: a grab that shows nothing of the panel, such
/// as the root window under a compositing window manager gives.
bool blank(const QImage& image);

}  // namespace TrayBackdrop

}  // namespace corvane
