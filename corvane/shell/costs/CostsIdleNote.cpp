/*
 * Lays out a symbol and a wrapped rich text, and paints the tinted card behind them itself. The
 * layout margins and the card's rectangle in `paintEvent` share the same outer insets, so they
 * have to change together.
 */
#include "corvane/shell/costs/CostsIdleNote.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include "corvane/kit/RowButtonStyle.h"
#include "corvane/kit/Symbols.h"
#include "corvane/kit/Theme.h"
#include "corvane/kit/WrappedLabel.h"

namespace corvane {

namespace {

QColor costsIdleAlpha(QColor color, qreal alpha) {
    color.setAlphaF(static_cast<float>(color.alphaF() * alpha));
    return color;
}

}  // namespace

CostsIdleNote::CostsIdleNote(QWidget* parent) : QWidget(parent) {
    // 16 left and right and 12 on top outside the card; 10 inside it.
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16 + 10, 12 + 10, 16 + 10, 10);
    row->setSpacing(8);
    symbol_ = new QLabel(this);
    symbol_->setFixedSize(16, 16);
    row->addWidget(symbol_, 0, Qt::AlignTop);
    // The names in the note break where a line is too short for them.
    label_ = new WrappedLabel(QString(), ThemeColor::text, Theme::font(12), this);
    label_->setObjectName(QStringLiteral("idleNoteText"));
    label_->setTextFormat(Qt::RichText);
    // The text is only displayed: it can't be selected, and links in it don't react.
    label_->setTextInteractionFlags(Qt::NoTextInteraction);
    label_->setOpenExternalLinks(false);
    row->addWidget(label_, 1, Qt::AlignTop);
    restyle();
}

void CostsIdleNote::setText(const QString& richText) {
    label_->setText(richText);
}

void CostsIdleNote::restyle() {
    // The pixmap is rendered in one colour for one pixel ratio, so a new theme needs a new pixmap.
    symbol_->setPixmap(
        Symbols::pixmap(QStringLiteral("moon.zzz"), 16, Theme::info(), devicePixelRatioF()));
    rowpaint::setLabelColor(label_, Theme::text());
    update();
}

void CostsIdleNote::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the outline, 1 wide, on whole pixels: at width 300 the path runs
    // from 16.5 to 283.5, and the stroke fills 16 to 17 and 283 to 284.
    QRectF card = QRectF(rect()).adjusted(16, 12, -16, 0).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor info = Theme::info();
    painter.setBrush(costsIdleAlpha(info, 0.1));
    painter.setPen(QPen(costsIdleAlpha(info, 0.3), 1));
    painter.drawRoundedRect(card, 10, 10);
}

}  // namespace corvane
