/*
 * Paints one line of plain text in a theme colour, elided to the width the widget has at that
 * moment. The colour is looked up on each paint, so a change of appearance needs only a repaint.
 */
#include "corvane/detail/FactLine.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtMath>

namespace corvane {

FactLine::FactLine(ThemeColor colour, const QFont& font, QWidget* parent)
    : QLabel(parent), colour_(colour) {
    setTextFormat(Qt::PlainText);
    setFont(font);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    connect(Theme::instance(), &Theme::appearanceChanged, this, [this] { update(); });
}

void FactLine::setColour(ThemeColor colour) {
    if (colour != colour_) {
        colour_ = colour;
        update();
    }
}

void FactLine::setElideMode(Qt::TextElideMode mode) {
    elide_ = mode;
    update();
}

QSize FactLine::minimumSizeHint() const {
    // Zero width lets a layout squeeze the line as far as it must; the text is then elided.
    return {0, fontMetrics().height()};
}

QSize FactLine::sizeHint() const {
    // Rounded up: a width cut to whole points would shorten the text that it measures.
    const QFontMetricsF metrics(font());
    // An advance of 41.2 gives 42, plus one spare point, so 43.
    return {qCeil(metrics.horizontalAdvance(text())) + 1, fontMetrics().height()};
}

void FactLine::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(Theme::color(colour_));
    const QString shown = fontMetrics().elidedText(text(), elide_, width());
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, shown);
}

}  // namespace corvane
