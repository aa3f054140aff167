/*
 * Lays out an icon and a one-line title in a row and keeps both in one colour that a callback
 * supplies. The icon asks for the colour through a lambda, while the title holds a colour that
 * restyle() has to push into it. A new callback, a followed appearance change and an application
 * palette change therefore each lead to restyle().
 */
#include "corvane/agentui/CompactLabelStyle.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

#include <utility>

#include "corvane/kit/ElidedLabel.h"
#include "corvane/kit/FollowAppearance.h"
#include "corvane/kit/RowButtonStyle.h"
#include "corvane/kit/SymbolView.h"
#include "corvane/kit/Theme.h"

namespace corvane {

CompactLabelStyle::CompactLabelStyle(const QString& symbol, const QString& title, const QFont& font,
                                     std::function<QColor()> color, QWidget* parent)
    : QWidget(parent), color_(std::move(color)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    // QFontInfo gives a size in pixels also for a font set in points, where QFont::pixelSize() is
    // -1.
    const qreal side = QFontInfo(font).pixelSize();
    // The lambda reads color_ through this, so the icon sees what setColor() stores later; an
    // empty callback falls back to the secondary colour.
    icon_ = new SymbolView(
        symbol, side, [this] { return color_ ? color_() : Theme::secondary(); }, this);
    icon_->setObjectName(QStringLiteral("compactIcon"));
    // One line, ending in "…" when the row gives it less than its width; in the style's colour.
    auto* line = new ElidedLabel(ThemeColor::secondary, font, this);
    line->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    line->setText(title);
    title_ = line;
    title_->setObjectName(QStringLiteral("compactTitle"));
    row->addWidget(icon_, 0, Qt::AlignVCenter);
    row->addWidget(title_, 1, Qt::AlignVCenter);
    followAppearance(this, [this] { restyle(); });
    restyle();
}

QString CompactLabelStyle::symbol() const {
    return icon_->name();
}

QString CompactLabelStyle::title() const {
    return title_->text();
}

void CompactLabelStyle::setSymbol(const QString& symbol) {
    icon_->setName(symbol);
}

void CompactLabelStyle::setTitle(const QString& title) {
    title_->setText(title);
}

void CompactLabelStyle::setColor(std::function<QColor()> color) {
    color_ = std::move(color);
    restyle();
    // restyle() reaches only the title; the icon has to repaint to ask for the new colour.
    icon_->update();
}

void CompactLabelStyle::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ApplicationPaletteChange) {
        restyle();
    }
}

void CompactLabelStyle::restyle() {
    rowpaint::setLabelColor(title_, color_ ? color_() : Theme::secondary());
}

}  // namespace corvane
