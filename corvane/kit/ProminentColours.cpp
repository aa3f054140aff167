#include "corvane/kit/ProminentColours.h"

#include "corvane/kit/Theme.h"

namespace corvane::prominentcolours {

Colours coloursFor(const QColor& base) {
    QColor fill = base;
    fill.setAlphaF(1.0f);
    const QColor white(Qt::white);
    const QColor black(Qt::black);
    // White where it is legible; on a fill too light for it black, which then reaches 7:1 or more.
    return {fill, Theme::contrast(white, fill) >= titleContrast ? white : black};
}

}  // namespace corvane::prominentcolours
