#include "corvane/kit/ElidedLabel.h"

#include <QFontMetricsF>
#include <QtMath>

namespace corvane {

ElidedLabel::ElidedLabel(ThemeColor colour, const QFont& font, QWidget* parent)
    : ThemedLabel(QString(), colour, font, parent) {
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setElideMode(Qt::ElideRight);
}

QSize ElidedLabel::sizeHint() const {
    // Rounded up: a width cut to whole points would shorten the text that it measures.
    const QFontMetricsF metrics(font());
    return {qCeil(metrics.horizontalAdvance(text())) + 1, fontMetrics().height()};
}

QSize ElidedLabel::minimumSizeHint() const {
    return {0, fontMetrics().height()};
}

}  // namespace corvane
