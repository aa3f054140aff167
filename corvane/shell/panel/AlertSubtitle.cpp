/*
 * Draws one line of text from two parts, giving up width from the name first. The size hints tell
 * the layout how wide the line would like to be and how far it may shrink; paintEvent then fits
 * the name to the width actually given.
 */
#include "corvane/shell/panel/AlertSubtitle.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtMath>

#include <algorithm>
#include <utility>

#include "corvane/kit/RowButtonStyle.h"
#include "corvane/kit/Theme.h"

namespace corvane {

AlertSubtitle::AlertSubtitle(QString name, QString rest, QWidget* parent)
    : QWidget(parent), name_(std::move(name)), rest_(std::move(rest)) {
    setFont(rowpaint::rowFont(11));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleName(name_ + rest_);
}

QSize AlertSubtitle::sizeHint() const {
    const QFontMetricsF metrics(font());
    // Rounded up with a pixel to spare, so that fractional text widths do not shorten a name that
    // has its full room.
    return {qCeil(metrics.horizontalAdvance(name_ + rest_)) + 1, fontMetrics().height()};
}

QSize AlertSubtitle::minimumSizeHint() const {
    const QFontMetricsF metrics(font());
    // An empty name needs no room for the ellipsis.
    const qreal name = name_.isEmpty() ? 0 : metrics.horizontalAdvance(QStringLiteral("\u2026"));
    return {qCeil(name + metrics.horizontalAdvance(rest_)) + 1, fontMetrics().height()};
}

void AlertSubtitle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(Theme::secondary());
    const QFontMetricsF metrics(font());
    const QRectF box(rect());
    const qreal restWidth = metrics.horizontalAdvance(rest_);
    // The rest is served first: in a box 100 wide with a rest of 60, the name gets 39. The maximum
    // keeps the width from going negative in a narrower box.
    const QString name =
        metrics.elidedText(name_, Qt::ElideRight, std::max<qreal>(box.width() - restWidth - 1, 0));
    // Measured after shortening, so that the rest starts right where the visible name ends.
    const qreal nameWidth = name.isEmpty() ? 0 : metrics.horizontalAdvance(name);
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
    painter.drawText(QRectF(box.left(), box.top(), nameWidth + 1, box.height()), flags, name);
    painter.drawText(QRectF(box.left() + nameWidth, box.top(), restWidth + 1, box.height()), flags,
                     rest_);
}

}  // namespace corvane
