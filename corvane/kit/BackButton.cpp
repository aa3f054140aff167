/*
 * Draws a square button and gathers a click and two key shortcuts into one back() signal. The
 * click and Ctrl+[ emit it directly, while Escape first asks the handler, if one is set. The card
 * is painted by a free function, so other square buttons can share it.
 */
#include "corvane/kit/BackButton.h"

#include <QKeySequence>
#include <QPainter>
#include <QShortcut>

#include "corvane/kit/Symbols.h"
#include "corvane/kit/Theme.h"

namespace corvane {

BackButton::BackButton(const QString& label, QWidget* parent) : QToolButton(parent) {
    setFixedSize(28, 28);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setAutoRaise(true);
    setLabel(label);
    connect(this, &QToolButton::clicked, this, &BackButton::back);
    // A shortcut of a hidden widget does not fire: the keys follow the button's visibility.
    auto* bracket = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_BracketLeft), this);
    bracket->setContext(Qt::WindowShortcut);
    connect(bracket, &QShortcut::activated, this, &BackButton::back);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, [this] {
        // An empty std::function throws when called, hence the first test. True from the handler
        // means that it used the key, so back() is not emitted.
        if (escapeHandler_ && escapeHandler_()) {
            return;
        }
        Q_EMIT back();
    });
}

void paintSquareButtonCard(QPainter& painter, const QRectF& rect, bool down) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QColor card = Theme::card();
    if (down) {
        // While pressed, the text colour at 15 % of its alpha replaces the card's fill instead of
        // lying over it, so what is behind the button shows through.
        card = Theme::text();
        card.setAlphaF(static_cast<float>(card.alphaF() * 0.15));
    }
    painter.setBrush(card);
    painter.drawRoundedRect(rect, 7, 7);
}

void BackButton::setLabel(const QString& label) {
    setAccessibleName(label);
    setToolTip(label);
}

void BackButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintSquareButtonCard(painter, QRectF(rect()), isDown());
    // Centred in the fixed size: 8 + 12 + 8 = 28.
    Symbols::paint(painter, QRectF(8, 8, 12, 12), QStringLiteral("chevron.left"), Theme::text());
}

}  // namespace corvane
