#include "corvane/kit/ThemedLabel.h"

#include <QPalette>

namespace corvane {

ThemedLabel::ThemedLabel(const QString& text, ThemeColor colour, const QFont& font, QWidget* parent)
    : QLabel(parent), colour_(colour) {
    // Inside a button a label would take the button's text role and ignore ours.
    setForegroundRole(QPalette::WindowText);
    setTextFormat(Qt::PlainText);
    setFont(font);
    setText(text);
    applyColour();
    connect(Theme::instance(), &Theme::appearanceChanged, this, [this] { applyColour(); });
}

void ThemedLabel::setColour(ThemeColor colour) {
    colour_ = colour;
    applyColour();
}

void ThemedLabel::applyColour() {
    QColor wanted = Theme::color(colour_);
    if (palette().color(QPalette::WindowText) != wanted) {
        QPalette p = palette();
        p.setColor(QPalette::WindowText, wanted);
        p.setColor(QPalette::Text, wanted);
        setPalette(p);
    }
}

}  // namespace corvane
