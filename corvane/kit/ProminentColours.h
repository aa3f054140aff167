#pragma once

#include <QColor>

namespace corvane {

/// The colours of a prominent button (the main button of a sheet, a question or a locked page).
namespace prominentcolours {

/// The contrast the title keeps against the fill: that of a medium-weight title on a filled
/// control, which white keeps on the accent blues and red of every appearance.
inline constexpr double titleContrast = 3.0;

/// The colours of one state: the fill and the title on it.
struct Colours {
    QColor fill;
    QColor title;
};

/// The fill and title for a base colour: the base, with a white title where white reaches
/// `titleContrast` on it and a black one otherwise.
Colours coloursFor(const QColor& base);

}  // namespace prominentcolours

}  // namespace corvane
