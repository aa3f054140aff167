#include "corvane/kit/ThemedLabel.h"

#include <QPainter>
#include <QPalette>
#include <QStyle>

#include "corvane/kit/Surface.h"

namespace corvane {

ThemedLabel::ThemedLabel(const QString& text, ThemeColor colour, const QFont& font, QWidget* parent)
    : QLabel(parent), colour_(colour) {
    // Inside a button a label would take the button's text role and ignore ours.
    setForegroundRole(QPalette::WindowText);
    setTextFormat(Qt::PlainText);
    setFont(font);
    setText(text);
    applyColour();
}

void ThemedLabel::setColour(ThemeColor colour) {
    colour_ = colour;
    applyColour();
}

void ThemedLabel::setElideMode(Qt::TextElideMode mode) {
    elide_ = mode;
    updateGeometry();
    update();
}

QString ThemedLabel::shownText() const {
    if (elide_ == Qt::ElideNone) {
        return text();
    }
    return fontMetrics().elidedText(text(), elide_, contentsRect().width());
}

QSize ThemedLabel::minimumSizeHint() const {
    const QSize hint = QLabel::minimumSizeHint();
    if (elide_ == Qt::ElideNone) {
        return hint;
    }
    return {0, hint.height()};
}

void ThemedLabel::paintEvent(QPaintEvent* event) {
    if (elide_ == Qt::ElideNone) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), alignment());
    style()->drawItemText(&painter, contentsRect(), static_cast<int>(align), palette(), isEnabled(),
                          shownText(), foregroundRole());
}

void ThemedLabel::applyColour() {
    // A status colour as text takes the shade that reads on what the label stands on.
    surface::colourText(this, colour_);
}

}  // namespace corvane
