/*
 * Draws a server's environment as a small coloured pill and keeps its size and visibility in step
 * with the tag. The environment picks a system colour, and the palette's appearance picks that
 * colour's light or dark shade when the badge paints. sizeHint() and paintEvent() share one font
 * and the same insets, so the measured text is the drawn text. A server without a tag takes no
 * room and paints nothing.
 */
#include "corvane/shell/EnvironmentBadge.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace corvane {

namespace {

/// The desktop colours the tags use.
enum class SystemColor { gray, red, orange, blue };

/// The one place that turns a system colour into a colour of the palette's appearance.
QColor systemColor(SystemColor color, const QPalette& palette) {
    // The appearance is judged by the window background alone: lightness runs from 0 to 255, and
    // anything below 128 counts as dark.
    const bool dark = palette.color(QPalette::Window).lightness() < 128;
    switch (color) {
        case SystemColor::gray:
            return dark ? QColor(0x98, 0x98, 0x9D) : QColor(0x8E, 0x8E, 0x93);
        case SystemColor::red:
            return dark ? QColor(0xFF, 0x45, 0x3A) : QColor(0xFF, 0x3B, 0x30);
        case SystemColor::orange:
            return dark ? QColor(0xFF, 0x9F, 0x0A) : QColor(0xFF, 0x95, 0x00);
        case SystemColor::blue:
            return dark ? QColor(0x0A, 0x84, 0xFF) : QColor(0x00, 0x7A, 0xFF);
    }
    return palette.color(QPalette::WindowText);
}

// Each inset applies on both sides, so the pill is 10 wider and 4 taller than its text. Painting
// takes off the same amounts.
constexpr qreal horizontalInset = 5;
constexpr qreal verticalInset = 2;

}  // namespace

QColor tagColor(ServerEnvironment environment, const QPalette& palette) {
    switch (environment) {
        case ServerEnvironment::none:
            return systemColor(SystemColor::gray, palette);
        case ServerEnvironment::production:
            return systemColor(SystemColor::red, palette);
        case ServerEnvironment::staging:
            return systemColor(SystemColor::orange, palette);
        case ServerEnvironment::development:
            return systemColor(SystemColor::blue, palette);
    }
    return systemColor(SystemColor::gray, palette);
}

EnvironmentBadge::EnvironmentBadge(ServerEnvironment environment, QWidget* parent)
    : QWidget(parent), environment_(environment) {
    // Fixed in both directions, so a layout neither stretches nor squeezes the pill beyond its
    // size hint.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground);
    setHidden(environment_ == ServerEnvironment::none);
}

void EnvironmentBadge::setEnvironment(ServerEnvironment environment) {
    if (environment == environment_) {
        return;
    }
    environment_ = environment;
    // A badge inside a view shows again when it gets a tag; a lone one is never opened as a
    // window by this.
    if (environment_ == ServerEnvironment::none) {
        setHidden(true);
    } else if (parentWidget()) {
        setHidden(false);
    }
    // Another tag has another text width, so the layout must ask for the size hint again. The
    // repaint is requested separately because the colour changes even where the size does not.
    updateGeometry();
    update();
}

QFont EnvironmentBadge::tagFont() const {
    // Starts from the widget's own font, so the family is inherited while size, weight and spacing
    // are fixed.
    QFont out = font();
    out.setPointSizeF(9);
    out.setBold(true);
    out.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
    return out;
}

QSize EnvironmentBadge::sizeHint() const {
    if (environment_ == ServerEnvironment::none) {
        return {0, 0};
    }
    QFontMetricsF metrics(tagFont());
    QString text = QString::fromUtf8(tag(environment_));
    // Rounded up to whole pixels so the text is not cut: a text 31.3 wide needs 41.3 with its
    // insets and gets 42.
    return QSize(qCeil(metrics.horizontalAdvance(text) + 2 * horizontalInset),
                 qCeil(metrics.height() + 2 * verticalInset));
}

void EnvironmentBadge::paintEvent(QPaintEvent*) {
    if (environment_ == ServerEnvironment::none) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = tagColor(environment_, palette());
    const QRectF bounds = QRectF(rect());

    QColor fill = color;
    fill.setAlphaF(0.15f);
    // Half the height turns the short sides into half circles: a badge 16 high gets a radius of 8.
    const qreal radius = bounds.height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(bounds, radius, radius);

    painter.setFont(tagFont());
    painter.setPen(color);
    painter.drawText(
        bounds.adjusted(horizontalInset, verticalInset, -horizontalInset, -verticalInset),
        Qt::AlignCenter, QString::fromUtf8(tag(environment_)));
}

// A new font can change the text's measure, so it needs a new layout and a repaint. A new palette
// needs only the repaint, since the colour is looked up on each paint.
void EnvironmentBadge::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) {
        updateGeometry();
    }
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange) {
        update();
    }
    QWidget::changeEvent(event);
}

}  // namespace corvane
