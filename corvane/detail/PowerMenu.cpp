/*
 * Offers the power actions that fit the server's status in a popup menu, and hands the chosen one
 * to the page's state as a question instead of sending it. A change of the server sets whether the
 * button is enabled and rebuilds the entries, and opening the menu rebuilds them once more. The
 * button paints itself, while the entries are ordinary menu actions.
 */
#include "corvane/detail/PowerMenu.h"

#include <QAction>
#include <QMenu>
#include <QPainter>

#include <algorithm>
#include <vector>

#include "corvane/detail/ServerPageState.h"
#include "corvane/kit/BackButton.h"
#include "corvane/kit/FollowAppearance.h"
#include "corvane/kit/Symbols.h"
#include "corvane/kit/Theme.h"
#include "corvane/kit/access/KeyboardStop.h"

namespace corvane {

PowerMenu::PowerMenu(ServerPageState& state, QWidget* parent)
    : QToolButton(parent), state_(state), menu_(new QMenu(this)) {
    setObjectName(QStringLiteral("powerMenuButton"));
    setFixedSize(28, 28);
    setToolTip(QStringLiteral("Power"));
    setAccessibleName(QStringLiteral("Power"));
    setCursor(Qt::PointingHandCursor);
    makeKeyboardStop(this);
    setAutoRaise(true);
    setPopupMode(QToolButton::InstantPopup);
    setMenu(menu_);
    // The entries get their colours when they are built, and the appearance handler below only
    // repaints the button. Rebuilding as the menu opens gives them the colours of the current
    // appearance.
    connect(menu_, &QMenu::aboutToShow, this, &PowerMenu::fill);
    connect(&state_, &ServerPageState::serverChanged, this, &PowerMenu::refresh);
    followAppearance(this, [this] { update(); });
    refresh();
}

QString PowerMenu::symbol(fernhold::PowerAction action) {
    switch (action) {
        case fernhold::PowerAction::start:
            return QStringLiteral("play");
        case fernhold::PowerAction::shutdown:
            return QStringLiteral("stop");
        case fernhold::PowerAction::reboot:
            return QStringLiteral("arrow.clockwise");
        case fernhold::PowerAction::powerOff:
            return QStringLiteral("bolt.slash");
        case fernhold::PowerAction::reset:
            return QStringLiteral("exclamationmark.arrow.circlepath");
    }
    // Reached for a value that none of the cases names. The switch has no default, so a compiler
    // can warn when a new action lacks its symbol.
    return QString();
}

void PowerMenu::refresh() {
    setEnabled(!fernhold::available(state_.server().status).empty());
    fill();
}

void PowerMenu::fill() {
    // The menu owns the actions it made, so clearing deletes them along with their connections,
    // and repeated fills leave no duplicates.
    menu_->clear();
    const std::vector<fernhold::PowerAction> offered = fernhold::available(state_.server().status);
    auto add = [this](fernhold::PowerAction action, bool destructive) {
        const std::string_view name = fernhold::title(action);
        QAction* item = menu_->addAction(
            Symbols::icon(symbol(action), destructive ? Theme::red() : Theme::text()),
            QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
        // The flag and the raw value below let an entry be identified without relying on its
        // title.
        item->setProperty("destructive", destructive);
        item->setData(
            QString::fromLatin1(fernhold::rawValue(action).data(),
                                static_cast<qsizetype>(fernhold::rawValue(action).size())));
        // The handler hangs on the state and captures only the state and the action, so it needs
        // neither the menu button nor the list it was built from.
        connect(item, &QAction::triggered, &state_, [state = &state_, action] {
            // The old outcome goes first, so that the new question does not open above the result
            // of an earlier request.
            state->setPowerMessage(std::nullopt);
            state->setConfirming(action);
        });
    };
    // Two passes split the list but keep its order within each group: A, B, C with only B
    // destructive becomes A, C, divider, B.
    for (fernhold::PowerAction action : offered) {
        if (!fernhold::isDestructive(action)) {
            add(action, false);
        }
    }
    // Without a destructive action there is no divider, so the menu does not end in one.
    if (std::any_of(offered.begin(), offered.end(), fernhold::isDestructive)) {
        menu_->addSeparator();
        for (fernhold::PowerAction action : offered) {
            if (fernhold::isDestructive(action)) {
                add(action, true);
            }
        }
    }
}

void PowerMenu::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintSquareButtonCard(painter, QRectF(rect()), isDown());
    QColor tint = Theme::text();
    if (!isEnabled()) {
        tint = Theme::secondary();
        // Set after the card is painted, so only the symbol fades.
        painter.setOpacity(0.5);
    }
    // A 14-point symbol centred in the 28-point button leaves (28 - 14) / 2 = 7 on each side.
    Symbols::paint(painter, QRectF(7, 7, 14, 14), QStringLiteral("power"), tint);
}

}  // namespace corvane
