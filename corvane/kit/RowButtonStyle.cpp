/*
 * Paints clickable list rows and holds the drawing helpers for their texts, capsules and dividers.
 * A row's background comes from two states: the search highlight, and the hover or press highlight
 * laid over it. Enter, leave, hide and disable events all go through `setHovering`, which repaints
 * only on a change, and `paintEvent` turns the states into fills by way of
 * `RowButtonStyle::highlightOpacity`. The constructor declares the same fills as the looks the row
 * can take, so a change to the painting must be made there too.
 */
#include "corvane/kit/RowButtonStyle.h"

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "corvane/kit/Surface.h"
#include "corvane/kit/Theme.h"

namespace corvane {

namespace rowpaint {

const QFont& rowFont(qreal size, QFont::Weight weight) {
    static std::map<std::pair<qreal, int>, QFont> cache;
    auto key = std::make_pair(size, static_cast<int>(weight));
    auto found = cache.find(key);
    if (found == cache.end()) {
        // A std::map keeps its entries in place as it grows, so references handed out earlier stay
        // valid. Nothing locks the cache, so calls must come from one thread.
        found = cache.emplace(key, Theme::font(size, weight)).first;
    }
    return found->second;
}

qreal lineHeight(const QFont& font) {
    return std::ceil(QFontMetricsF(font).height());
}

void setLabelColor(QWidget* label, const QColor& color) {
    // A label inside a button takes the button's foreground role: colour both.
    QPalette palette = label->palette();
    // Returning early spares the label a palette change and the repaint that follows it.
    if (palette.color(QPalette::WindowText) == color &&
        palette.color(QPalette::ButtonText) == color) {
        return;
    }
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::ButtonText, color);
    label->setPalette(palette);
}

void drawPlain(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font,
               const QColor& color, Qt::Alignment alignment) {
    drawElided(painter, rect, text, font, color, alignment, Qt::ElideRight);
}

void drawElided(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font,
                const QColor& color, Qt::Alignment alignment, Qt::TextElideMode elide) {
    if (rect.width() <= 0 || text.isEmpty()) {
        return;
    }
    painter.setFont(font);
    painter.setPen(color);
    // Elided by the same width it is drawn in. The painter keeps this font and colour afterwards.
    const QString shown = QFontMetricsF(font).elidedText(text, elide, rect.width());
    painter.drawText(rect, static_cast<int>(alignment | Qt::AlignVCenter | Qt::TextSingleLine),
                     shown);
}

void drawCapsule(QPainter& painter, const QRectF& rect, const QColor& color) {
    if (rect.width() <= 0 || rect.height() <= 0) {
        return;
    }
    // A rectangle of 40 by 10 gets a radius of 5, so its short ends are half circles.
    const qreal radius = std::min(rect.width(), rect.height()) / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawRoundedRect(rect, radius, radius);
}

void drawDivider(QPainter& painter, const QRect& rowRect) {
    // Only the size of `rowRect` counts, so the painter's origin must be the row's top left
    // corner. A row of 300 by 44 gets its line at y 43, from x 16 to 284.
    painter.fillRect(QRectF(16, rowRect.height() - 1, rowRect.width() - 32, 1), Theme::divider());
}

}  // namespace rowpaint

qreal RowButtonStyle::highlightOpacity(bool pressed, bool hovering) {
    if (pressed) {
        return 1.0;
    }
    return hovering ? 0.6 : 0.0;
}

RowButton::RowButton(QWidget* parent) : QAbstractButton(parent) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFocusPolicy(Qt::NoFocus);
    // `setHovering` asks for the repaints, so Qt's own repaint on enter and leave is not needed.
    setAttribute(Qt::WA_Hover, false);
    // Its texts read on every look the row can take, so that none changes colour under the
    // pointer: at rest, hovered and pressed, over the search highlight while it has it.
    surface::declare(this, [this] {
        // With a card alpha of 0.5, a plain row has the looks 0, 0.3 and 0.5. A highlighted one
        // adds 0.65 and 0.75; its resting look is 0.5 again and is dropped as a duplicate.
        const QColor card = Theme::card();
        std::vector<QColor> looks;
        for (const qreal below : {0.0, highlighted_ ? card.alphaF() : 0.0}) {
            for (const qreal opacity : {0.0, RowButtonStyle::highlightOpacity(false, true),
                                        RowButtonStyle::highlightOpacity(true, true)}) {
                // The same colour laid twice shows as that colour at the combined opacity.
                const qreal above = card.alphaF() * opacity;
                QColor look = card;
                look.setAlphaF(static_cast<float>(1.0 - (1.0 - below) * (1.0 - above)));
                if (std::find(looks.begin(), looks.end(), look) == looks.end()) {
                    looks.push_back(look);
                }
            }
        }
        return looks;
    });
}

void RowButton::setContent(QWidget* content) {
    if (content == content_) {
        return;
    }
    // The old layout must go first, since a widget takes only one. Deleting it leaves the content
    // alive, so that is deleted separately, and callers must not keep pointers to it. Null leaves
    // the row empty, without a layout.
    delete layout();
    delete content_;
    content_ = content;
    if (content_ != nullptr) {
        auto* box = new QVBoxLayout(this);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(0);
        box->addWidget(content_);
        // Clicks on the content reach the row.
        content_->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    updateGeometry();
}

void RowButton::setHighlighted(bool highlighted) {
    if (highlighted == highlighted_) {
        return;
    }
    highlighted_ = highlighted;
    update();
}

QSize RowButton::sizeHint() const {
    // Without a layout the hint is empty, so a derived row that paints its own content has to
    // provide its size itself.
    return layout() != nullptr ? layout()->sizeHint() : QSize(0, 0);
}

QSize RowButton::minimumSizeHint() const {
    return layout() != nullptr ? layout()->minimumSize() : QSize(0, 0);
}

void RowButton::paintEvent(QPaintEvent*) {
    const qreal hover = RowButtonStyle::highlightOpacity(isDown(), hovering_);
    if (!highlighted_ && hover == 0.0) {
        return;
    }
    QPainter painter(this);
    const QColor card = Theme::card();
    // The search highlight lies behind the content, the hover and press highlight over it.
    if (highlighted_) {
        painter.fillRect(rect(), card);
    }
    if (hover > 0.0) {
        QColor tint = card;
        // The hover scales the card's own alpha: 0.5 becomes 0.3 while hovered and stays 0.5 while
        // pressed.
        tint.setAlphaF(static_cast<float>(card.alphaF() * hover));
        painter.fillRect(rect(), tint);
    }
}

void RowButton::enterEvent(QEnterEvent* event) {
    setHovering(true);
    QAbstractButton::enterEvent(event);
}

void RowButton::leaveEvent(QEvent* event) {
    setHovering(false);
    QAbstractButton::leaveEvent(event);
}

void RowButton::hideEvent(QHideEvent* event) {
    // A row hidden under the pointer would otherwise still look hovered when shown again.
    setHovering(false);
    QAbstractButton::hideEvent(event);
}

void RowButton::changeEvent(QEvent* event) {
    // Enabling the row again does not restore the hover; that takes a new enter event.
    if (event->type() == QEvent::EnabledChange && !isEnabled()) {
        setHovering(false);
    }
    QAbstractButton::changeEvent(event);
}

void RowButton::setHovering(bool hovering) {
    if (hovering == hovering_) {
        return;
    }
    hovering_ = hovering;
    update();
}

}  // namespace corvane
