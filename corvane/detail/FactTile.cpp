/*
 * Lays out one fact as a card with a symbol and title over a value, and turns a left click or a
 * key press into clicked() once the tile is made clickable. The owner calls set() with the full
 * contents each time, and set() passes on what changed to the child lines, the symbol, the
 * accessibility data and the tip. The children ignore the mouse, so the tile alone tracks a press
 * through to its release. The symbol reads accent_ as it paints, which ties its colour to the
 * title's.
 */
#include "corvane/detail/FactTile.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "corvane/detail/FactLine.h"
#include "corvane/kit/Card.h"
#include "corvane/kit/FollowAppearance.h"
#include "corvane/kit/SymbolView.h"
#include "corvane/kit/Tip.h"
#include "corvane/kit/access/DeclaredAccessibility.h"
#include "corvane/kit/access/FigureAccessibility.h"
#include "corvane/kit/access/KeyboardStop.h"

namespace corvane {

FactTile::FactTile(QWidget* parent) : QWidget(parent) {
    // As tall as the tallest tile of its row, its parts at the top.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Minimum);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 9, 10, 9);
    column->setSpacing(2);
    symbol_ = new SymbolView(
        QString(), 11, [this] { return Theme::color(accent_.value_or(ThemeColor::secondary)); },
        this);
    title_ = new FactLine(ThemeColor::secondary, Theme::font(11), this);
    column->addLayout(labelRow(symbol_, title_));
    value_ = new FactLine(ThemeColor::text, Theme::font(13, QFont::DemiBold), this);
    column->addWidget(value_);
    column->addStretch(1);
    // The tile takes the pointer as a whole: for its tip and, when clickable, for the click.
    for (QWidget* child : findChildren<QWidget*>()) {
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // A screen reader hears a tile as one fact: its title and value; its tip is the description.
    figureaccess::exportFigure(this);
    followAppearance(this, [this] { update(); });
}

void FactTile::set(const QString& title, const QString& value, const QString& symbol,
                   std::optional<ThemeColor> accent, const std::optional<QString>& help) {
    if (title_->text() != title) {
        title_->setText(title);
    }
    if (value_->text() != value) {
        value_->setText(value);
    }
    // Comes after both texts are stored, so that the exported figure is refreshed from the new
    // title and value.
    figureaccess::update(this);
    symbol_->setName(symbol);
    if (accent != accent_) {
        // Stored before symbol_->update(), because the symbol's colour callback reads accent_ when
        // it repaints.
        accent_ = accent;
        title_->setColour(accent.value_or(ThemeColor::secondary));
        title_->setFont(Theme::font(11, accent ? QFont::DemiBold : QFont::Normal));
        symbol_->update();
    }
    // No help and empty help count as the same: either one detaches an existing tip. Comparing
    // with the attached text leaves an unchanged tip alone.
    const QString tip = help.value_or(QString());
    if (tip != this->help()) {
        if (tip.isEmpty()) {
            Tip::detach(this);
        } else {
            Tip::attach(this, tip);
        }
    }
}

void FactTile::setClickable(bool clickable) {
    // The keyboard stop is set up only on the step from not clickable to clickable, so repeated
    // calls with true do not set it up again.
    if (clickable && !clickable_) {
        makeKeyboardStop(this, 10, [this] { Q_EMIT clicked(); });
    }
    clickable_ = clickable;
    declaredaccess::setRole(this, clickable ? QAccessible::Button : QAccessible::StaticText);
    setCursor(clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

QString FactTile::title() const {
    return title_->text();
}

QString FactTile::value() const {
    return value_->text();
}

QString FactTile::help() const {
    const Tip* tip = Tip::of(this);
    return tip != nullptr ? tip->text() : QString();
}

void FactTile::paintEvent(QPaintEvent*) {
    paintCard(this);
}

void FactTile::mousePressEvent(QMouseEvent* event) {
    pressed_ = clickable_ && event->button() == Qt::LeftButton;
    QWidget::mousePressEvent(event);
}

void FactTile::mouseReleaseEvent(QMouseEvent* event) {
    // A click needs a left press on a clickable tile and a left release inside it; dragging off
    // before letting go cancels it.
    const bool click = pressed_ && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    pressed_ = false;
    QWidget::mouseReleaseEvent(event);
    if (click) {
        // Emitted last, when pressed_ is already reset and the base class has handled the release,
        // so a slot finds the tile at rest.
        Q_EMIT clicked();
    }
}

void FactTile::paintCard(QWidget* tile) {
    QPainter painter(tile);
    Card::paintSurface(painter, QRectF(tile->rect()));
}

// The title must already have its parent, because the symbol's frame is created under the same
// one. The returned row has no parent until the caller adds it to a layout.
QHBoxLayout* FactTile::labelRow(SymbolView* symbol, QWidget* title) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    auto* frame = new QWidget(title->parentWidget());
    frame->setFixedWidth(12);
    auto* framed = new QHBoxLayout(frame);
    framed->setContentsMargins(0, 0, 0, 0);
    framed->addWidget(symbol, 0, Qt::AlignCenter);
    row->addWidget(frame);
    row->addWidget(title, 1);
    return row;
}

}  // namespace corvane
