/*
 * Shows a server's effective environment beside its name as a badge, or as a painted tag symbol
 * when it has none. refresh() runs at construction and whenever the state signals a change of
 * server or settings; it keeps the result in environment_, which sizeHint() and paintEvent() read.
 * fill() rebuilds the menu on each opening. A choice goes to the model only, so the badge follows
 * once the state signals the change.
 */
#include "corvane/detail/EnvironmentMenu.h"

#include <QActionGroup>
#include <QMenu>
#include <QPainter>

#include "corvane/detail/ServerPageModel.h"
#include "corvane/detail/ServerPageState.h"
#include "corvane/kit/EnvironmentBadge.h"
#include "corvane/kit/EnvironmentPicker.h"
#include "corvane/kit/FollowAppearance.h"
#include "corvane/kit/Symbols.h"
#include "corvane/kit/Theme.h"
#include "corvane/kit/access/KeyboardStop.h"

namespace corvane {

namespace {
constexpr int environmentTagSide = 16;
}  // namespace

EnvironmentMenu::EnvironmentMenu(ServerPageState& state, QWidget* parent)
    : QToolButton(parent), state_(state), menu_(new QMenu(this)) {
    setObjectName(QStringLiteral("environmentMenuButton"));
    setToolTip(QStringLiteral("Environment"));
    setCursor(Qt::PointingHandCursor);
    makeKeyboardStop(this);
    setAutoRaise(true);
    setPopupMode(QToolButton::InstantPopup);
    setMenu(menu_);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    badge_ = new EnvironmentBadge(ServerEnvironment::none, this);
    badge_->setObjectName(QStringLiteral("environmentBadge"));
    // The badge covers the button, so presses must pass through it or they would not open the
    // menu.
    badge_->setAttribute(Qt::WA_TransparentForMouseEvents);

    // Built as the menu opens, so it matches the settings and the server's labels of now.
    connect(menu_, &QMenu::aboutToShow, this, &EnvironmentMenu::fill);
    connect(&state_, &ServerPageState::serverChanged, this, &EnvironmentMenu::refresh);
    connect(&state_, &ServerPageState::settingsChanged, this, &EnvironmentMenu::refresh);
    followAppearance(this, [this] { update(); });
    refresh();
}

void EnvironmentMenu::fill() {
    menu_->clear();
    // QMenu::clear() deletes the actions the menu owns but not the action groups parented to it,
    // which would otherwise pile up with each opening.
    for (QActionGroup* group : menu_->findChildren<QActionGroup*>(Qt::FindDirectChildrenOnly)) {
        delete group;
    }
    // The picker's entries, the current choice checked; choosing one stores it.
    EnvironmentPicker::addTo(menu_, state_.server(), state_.environmentChoice(),
                             [this](std::optional<ServerEnvironment> value) {
                                 // Both ids are read when an entry is chosen, not when the menu
                                 // was filled.
                                 state_.model().setEnvironment(value, state_.project().id,
                                                               state_.server().id);
                             });
}

void EnvironmentMenu::refresh() {
    const fernhold::Server& server = state_.server();
    const ServerEnvironment shown = shownEnvironment(server.labels, state_.environmentChoice());
    // Set before sizeHint() is called below, since the hint depends on it.
    environment_ = shown;
    badge_->setEnvironment(shown);
    // Heard with the tag it shows ("Environment: PROD"), as it is seen.
    const QString tag = QString::fromUtf8(corvane::tag(shown));
    setAccessibleName(tag.isEmpty() ? QStringLiteral("Environment")
                                    : QStringLiteral("Environment: ") + tag);
    badge_->setVisible(shown != ServerEnvironment::none);
    badge_->resize(badge_->sizeHint());
    setFixedSize(sizeHint());
    // Uses the height just fixed above: a badge 12 high in a button 16 high sits at y = 2.
    badge_->move(0, (height() - badge_->height()) / 2);
    update();
}

QSize EnvironmentMenu::sizeHint() const {
    if (environment_ == ServerEnvironment::none) {
        return QSize(environmentTagSide, environmentTagSide);
    }
    // The zero width leaves the badge's own width alone; only the height is raised, so 30 by 12
    // becomes 30 by 16.
    return badge_->sizeHint().expandedTo(QSize(0, environmentTagSide));
}

void EnvironmentMenu::paintEvent(QPaintEvent*) {
    if (environment_ != ServerEnvironment::none) {
        return;  // the badge draws itself
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The tag symbol at about 10 points, centred in the 16-point square.
    Symbols::paint(painter, QRectF(3, 3, 10, 10), QStringLiteral("tag"), Theme::secondary());
}

}  // namespace corvane
