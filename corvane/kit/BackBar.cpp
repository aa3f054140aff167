/*
 * Lays out a back button beside a title with an optional note below it, and passes the button's
 * signal on as its own. The constructor builds the children and colours the labels through
 * restyle(), which runs again when the appearance or the application palette changes. Setting the
 * note's text also decides whether its line shows.
 */
#include "corvane/kit/BackBar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "corvane/kit/BackButton.h"
#include "corvane/kit/ElidedLabel.h"
#include "corvane/kit/FollowAppearance.h"
#include "corvane/kit/RowButtonStyle.h"
#include "corvane/kit/Theme.h"

namespace corvane {

namespace {

/// One line that ends in "…" when the bar is too narrow for it: a long project name never
/// widens the page.
QLabel* backBarLabel(QWidget* parent, ThemeColor colour, const QFont& font) {
    auto* label = new ElidedLabel(colour, font, parent);
    // Replaces the Ignored width policy that ElidedLabel sets for itself: the label now asks for
    // its text's width, yet can still shrink to its minimum of 0.
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return label;
}

}  // namespace

BackBar::BackBar(const QString& buttonLabel, QWidget* parent)
    : QWidget(parent),
      button_(new BackButton(buttonLabel, this)),
      title_(backBarLabel(this, ThemeColor::text, Theme::font(14, QFont::DemiBold))),
      note_(backBarLabel(this, ThemeColor::secondary, Theme::font(11))) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 16, 0);
    row->setSpacing(10);
    button_->setObjectName(QStringLiteral("backButton"));
    connect(button_, &BackButton::back, this, &BackBar::back);
    row->addWidget(button_, 0, Qt::AlignVCenter);

    auto* column = new QVBoxLayout;
    column->setSpacing(1);
    column->setContentsMargins(0, 0, 0, 0);
    title_->setObjectName(QStringLiteral("backTitle"));
    column->addWidget(title_);
    column->addWidget(note_);
    note_->setObjectName(QStringLiteral("backNote"));
    // There is no note yet, and a hidden label takes no room in the column.
    note_->hide();
    // Stretch 1 against the button's 0 gives the texts the width left over.
    row->addLayout(column, 1);

    followAppearance(this, [this] { restyle(); });
    restyle();
}

void BackBar::setTitle(const QString& title) {
    title_->setText(title);
}

void BackBar::setNote(const QString& note) {
    note_->setText(note);
    note_->setVisible(!note.isEmpty());
}

void BackBar::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ApplicationPaletteChange) {
        restyle();
    }
}

void BackBar::restyle() {
    rowpaint::setLabelColor(title_, Theme::text());
    rowpaint::setLabelColor(note_, Theme::secondary());
}

}  // namespace corvane
