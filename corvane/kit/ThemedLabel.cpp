#include "corvane/kit/ThemedLabel.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QStyle>

#include <vector>

#include "corvane/kit/FollowAppearance.h"

namespace corvane {

ThemedLabel::ThemedLabel(const QString& text, ThemeColor colour, const QFont& font, QWidget* parent)
    : QLabel(parent), colour_(colour) {
    // Inside a button a label would take the button's text role and ignore ours.
    setForegroundRole(QPalette::WindowText);
    setTextFormat(Qt::PlainText);
    setFont(font);
    setText(text);
    applyColour();
    followAppearance(this, [this] { applyColour(); });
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

namespace {

/// The surfaces a label stands on: the window, the panel over it, and a card over either.
std::vector<QColor> themedLabelSurfaces() {
    const QPalette& palette = QGuiApplication::palette();
    const QColor window = Theme::over(palette.color(QPalette::Active, QPalette::Window), Qt::black);
    return {window, Theme::over(Theme::card(), window),
            Theme::surfaceOf(palette, ThemeColor::panel),
            Theme::surfaceOf(palette, ThemeColor::card)};
}

}  // namespace

void ThemedLabel::applyColour() {
    // A status colour as text takes the shade that reads on every surface a label stands on.
    QColor wanted = Theme::statusText(colour_, themedLabelSurfaces());
    if (palette().color(QPalette::WindowText) != wanted) {
        QPalette p = palette();
        p.setColor(QPalette::WindowText, wanted);
        p.setColor(QPalette::Text, wanted);
        setPalette(p);
    }
}

}  // namespace corvane
