#include "corvane/kit/ElidedLabel.h"

#include <QFontMetricsF>
#include <QLabel>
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
    return {qCeil(metrics.horizontalAdvance(text())) + 1, lineHeight()};
}

QSize ElidedLabel::minimumSizeHint() const {
    return {0, lineHeight()};
}

int ElidedLabel::lineHeight() const {
    // A selectable line is laid out as a document, whose line is the font's height rounded up
    // (a point higher than the rounded height for some fonts).
    return selectable_ != nullptr ? qCeil(QFontMetricsF(font()).height()) : fontMetrics().height();
}

void ElidedLabel::setSelectable(bool selectable) {
    if (selectable == isSelectable()) {
        return;
    }
    if (!selectable) {
        delete selectable_;
        selectable_ = nullptr;
        updateGeometry();
        update();
        return;
    }
    // A label of Qt's own holds the text as shown, so that selecting, the context menu and the
    // selection clipboard behave as on any selectable label; it takes this label's font and
    // palette from it and paints in its place.
    selectable_ = new QLabel(this);
    selectable_->setTextFormat(Qt::PlainText);
    selectable_->setForegroundRole(foregroundRole());
    selectable_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    syncSelectable();
    selectable_->show();
    updateGeometry();
    update();
}

void ElidedLabel::paintEvent(QPaintEvent* event) {
    if (selectable_ == nullptr) {
        ThemedLabel::paintEvent(event);
        return;
    }
    // The text may have changed since the last paint: the line shows it before it is painted.
    syncSelectable();
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    ThemedLabel::resizeEvent(event);
    if (selectable_ != nullptr) {
        syncSelectable();
    }
}

void ElidedLabel::syncSelectable() {
    if (selectable_->geometry() != contentsRect()) {
        selectable_->setGeometry(contentsRect());
    }
    if (selectable_->alignment() != alignment()) {
        selectable_->setAlignment(alignment());
    }
    // The same text again is left alone, with what the user selected in it.
    selectable_->setText(shownText());
}

}  // namespace corvane
