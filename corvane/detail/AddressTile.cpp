/*
 * Lays out a card with the address under its title and an eye button beside them. The tile does
 * not switch itself: a click emits toggled(), and it is set() that changes the text, the spoken
 * words and the eye. The flag set() stores lets the click handler tell whether the address has
 * just been revealed.
 */
#include "corvane/detail/AddressTile.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "corvane/detail/AddressEyeSymbol.h"
#include "corvane/detail/FactLine.h"
#include "corvane/detail/FactTile.h"
#include "corvane/kit/FollowAppearance.h"
#include "corvane/kit/PlainButton.h"
#include "corvane/kit/SymbolView.h"
#include "corvane/kit/Theme.h"
#include "corvane/kit/ThemedLabel.h"
#include "corvane/kit/access/Announcement.h"
#include "corvane/kit/access/FigureAccessibility.h"
#include "corvane/kit/access/KeyboardStop.h"

namespace corvane {

AddressTile::AddressTile(QWidget* parent) : QWidget(parent) {
    // The width hint is ignored, so the surrounding layout decides the width and a long address
    // cannot widen the tile.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 9, 10, 9);
    row->setSpacing(6);

    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* symbol = new SymbolView(
        QStringLiteral("network"), 11, [] { return Theme::secondary(); }, this);
    auto* title = new FactLine(ThemeColor::secondary, Theme::font(11), this);
    title->setText(QStringLiteral("IPv4"));
    column->addLayout(FactTile::labelRow(symbol, title));
    value_ = new ThemedLabel(QString(), ThemeColor::text, Theme::font(13, QFont::DemiBold), this);
    value_->setObjectName(QStringLiteral("addressValue"));
    value_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Ignored here as well, or the value's text would set a minimum width for the column.
    value_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    column->addWidget(value_);
    row->addLayout(column, 1);

    auto* eye = new PlainButton(this);
    eye->setObjectName(QStringLiteral("addressEye"));
    eye->setFixedSize(22, 22);
    makeKeyboardStop(eye);
    eyeSymbol_ = new AddressEyeSymbol(11, eye);
    eyeSymbol_->setObjectName(QStringLiteral("addressEyeSymbol"));
    eyeSymbol_->setName(QStringLiteral("eye"));
    eye->row().addWidget(eyeSymbol_, 0, Qt::AlignCenter);
    connect(eye, &QAbstractButton::clicked, this, [this] {
        // Read before the signal, because a listener may call set() while it is being emitted.
        // Comparing old and new afterwards picks out the change from hidden to shown; hiding
        // echoes nothing, and neither does a set() that comes later.
        const bool wasShown = shown_;
        Q_EMIT toggled();
        // The button's new name is not said while it has the keyboard; what it showed is.
        if (shown_ && !wasShown) {
            announce::echo(this, value_->text());
        }
    });
    eye_ = eye;
    // The address is heard with its title; the eye beside them stays a button of its own.
    figureaccess::exportFigure(value_, {title, value_});
    row->addWidget(eye_, 0, Qt::AlignBottom);
    followAppearance(this, [this] { update(); });
}

void AddressTile::set(const QString& value, bool hasAddress, bool shown) {
    // The text is shown exactly as given, so masking is up to the caller; `shown` affects only the
    // spoken words and the eye.
    value_->setText(value);
    // A hidden address is heard as hidden: its bullets say nothing.
    figureaccess::setWords(value_, hasAddress && !shown ? QStringLiteral("hidden") : value);
    figureaccess::update(value_);
    // Without an address there is nothing to reveal, so the button goes and the value is spoken as
    // written.
    eye_->setVisible(hasAddress);
    shown_ = shown;
    const QString help = shown ? QStringLiteral("Hide address") : QStringLiteral("Show address");
    // Symbol and help text name what the next click does, not the present state: a shown address
    // gets the slashed eye and "Hide address".
    eyeSymbol_->setName(shown ? QStringLiteral("eye.slash") : QStringLiteral("eye"));
    eye_->setToolTip(help);
    eye_->setAccessibleName(help);
}

void AddressTile::paintEvent(QPaintEvent*) {
    FactTile::paintCard(this);
}

}  // namespace corvane
