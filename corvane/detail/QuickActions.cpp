/*
 * Gives one-click access to a server: SSH, copying its public addresses, its alert settings and
 * its console page. `refresh` derives the tiles' titles, symbols, tooltips and enabled state from
 * the page's state, and runs whenever the server, the copied label or the settings change. Clicks
 * read the state afresh rather than what the tiles show. The "Copied" feedback takes the same
 * path: a click stores a label in the state, the signal brings `refresh`, and a timer later
 * removes the label.
 */
#include "corvane/detail/QuickActions.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

#include "corvane/core/SettingsPage.h"
#include "corvane/detail/QuickAddresses.h"
#include "corvane/detail/ServerPageModel.h"
#include "corvane/detail/ServerPageState.h"
#include "corvane/kit/FollowAppearance.h"
#include "corvane/kit/LinkOpener.h"
#include "corvane/kit/Symbols.h"
#include "corvane/kit/Theme.h"
#include "corvane/kit/access/Announcement.h"
#include "corvane/kit/access/KeyboardStop.h"
#include "fernhold/engine/ServerAlertOverride.h"

namespace corvane {

namespace {

constexpr int quickTileMinHeight = 48;
constexpr int quickTileIconFrame = 18;
constexpr int quickTileSpacing = 4;

/// A tooltip shows rich text when it looks like markup: such text is escaped first.
QString quickTileToolTip(const QString& help) {
    if (!Qt::mightBeRichText(help)) {
        return help;
    }
    // Escaping makes markup characters show as typed, and the preformatted style keeps runs of
    // spaces that rich text would otherwise collapse.
    return QStringLiteral("<p style='white-space:pre'>") + help.toHtmlEscaped() +
           QStringLiteral("</p>");
}

}  // namespace

// ---- QuickActionTile ----

QuickActionTile::QuickActionTile(QWidget* parent) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    makeKeyboardStop(this, 10);
    // The hinted width is ignored, so with equal stretch in the row the tiles come out equally
    // wide whatever their titles. The height stays at the hint.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void QuickActionTile::setContent(const QString& title, const QString& icon, const QString& help) {
    // `refresh` sets all the tiles on each signal, so most calls change nothing and end here
    // without a repaint.
    if (title == text() && icon == icon_ && help == help_) {
        return;
    }
    setText(title);
    icon_ = icon;
    help_ = help;
    setToolTip(quickTileToolTip(help));
    setAccessibleDescription(help);
    update();
}

QSize QuickActionTile::sizeHint() const {
    const QFontMetrics metrics(Theme::font(11, QFont::Medium));
    // With a font height of 14 the content is 18 + 4 + 14 = 36, and 12 of padding gives just the
    // minimum of 48. With a height of 16 the tile grows to 50.
    const int content = quickTileIconFrame + quickTileSpacing + metrics.height();
    return QSize(std::max(56, metrics.horizontalAdvance(text()) + 12),
                 std::max(quickTileMinHeight, content + 12));
}

QSize QuickActionTile::minimumSizeHint() const {
    // A minimum width of zero lets the row become narrower than its titles, which `paintEvent`
    // then shortens.
    return QSize(0, sizeHint().height());
}

void QuickActionTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Set before anything is drawn, so card, symbol and title fade together.
    painter.setOpacity(isEnabled() ? 1.0 : 0.4);

    QColor card = Theme::card();
    if (isDown()) {
        card = Theme::text();
        // The factor applies to the colour's own alpha: an opaque text colour ends at 0.15, a
        // half-transparent one at 0.075.
        card.setAlphaF(static_cast<float>(card.alphaF() * 0.15));
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(card);
    painter.drawRoundedRect(QRectF(rect()), 10, 10);

    const QFont titleFont = Theme::font(11, QFont::Medium);
    const QFontMetrics metrics(titleFont);
    const int content = quickTileIconFrame + quickTileSpacing + metrics.height();
    // Symbol and title are centred as one block. In a tile 48 high with a font height of 14 the
    // block is 36, so it starts at 6, the title starts at 6 + 18 + 4 = 28 and ends at 42, with 6
    // left below. The sums must match those in `sizeHint`.
    const qreal top = (height() - content) / 2.0;
    // The symbol is 15 points in its 18-point frame.
    const qreal side = 15;
    Symbols::paint(
        painter,
        QRectF((width() - side) / 2.0, top + (quickTileIconFrame - side) / 2.0, side, side), icon_,
        Theme::accent());
    painter.setFont(titleFont);
    painter.setPen(Theme::text());
    // A margin of 4 on each side: a tile 80 wide leaves 72 for the title, and a longer one ends in
    // an ellipsis.
    const QRectF titleRect(4, top + quickTileIconFrame + quickTileSpacing, width() - 8,
                           metrics.height());
    painter.drawText(
        titleRect, Qt::AlignHCenter | Qt::AlignVCenter,
        metrics.elidedText(text(), Qt::ElideRight, static_cast<int>(titleRect.width())));
}

// ---- QuickActions ----

QuickActions::QuickActions(ServerPageState& state, QWidget* parent)
    : QWidget(parent),
      state_(state),
      opener_(new LinkOpener([this](const QUrl& url) { return state_.model().openAddress(url); },
                             this)) {
    setObjectName(QStringLiteral("quickActionRow"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    column->addLayout(row);
    // Placed under the row in the same column, so that the opener's note appears below the tiles.
    column->addWidget(opener_);
    // In the order of the `Tile` values, because `tile` uses the value as an index. A change to
    // the order or number of tiles has to be made in the enum, here and in the size of `tiles_`.
    static constexpr std::array<const char*, 5> names{"sshTile", "ipv4Tile", "ipv6Tile",
                                                      "alertsTile", "consoleTile"};
    for (std::size_t i = 0; i < tiles_.size(); ++i) {
        tiles_[i] = new QuickActionTile(this);
        tiles_[i]->setObjectName(QString::fromLatin1(names[i]));
        row->addWidget(tiles_[i], 1, Qt::AlignVCenter);
    }

    connect(tile(Tile::ssh), &QAbstractButton::clicked, this, &QuickActions::openSSH);
    // The address is read at the click, so a server change after construction is respected. The
    // label must equal the string that `refresh` compares, or the tile would not read "Copied".
    connect(tile(Tile::ipv4), &QAbstractButton::clicked, this,
            [this] { copy(quickaddresses::ipv4Text(state_.server()), QStringLiteral("IPv4")); });
    connect(tile(Tile::ipv6), &QAbstractButton::clicked, this,
            [this] { copy(quickaddresses::ipv6Text(state_.server()), QStringLiteral("IPv6")); });
    connect(tile(Tile::alerts), &QAbstractButton::clicked, this, &QuickActions::openAlerts);
    connect(tile(Tile::console), &QAbstractButton::clicked, this, &QuickActions::openConsole);

    connect(&state_, &ServerPageState::serverChanged, this, &QuickActions::refresh);
    connect(&state_, &ServerPageState::copiedChanged, this, &QuickActions::refresh);
    connect(&state_, &ServerPageState::settingsChanged, this, &QuickActions::refresh);
    // The tiles take their colours from the theme as they paint, so a repaint is enough. Calling
    // `refresh` would not do, as `setContent` returns early when the content is the same.
    followAppearance(this, [this] {
        for (QuickActionTile* each : tiles_) {
            each->update();
        }
    });
    refresh();
}

void QuickActions::copy(const std::optional<QString>& text, const QString& label) {
    if (!text) {
        return;
    }
    QGuiApplication::clipboard()->clear();
    QGuiApplication::clipboard()->setText(*text);
    // Read before the label is stored, as it would be true in every case afterwards. A second
    // click while the tile still reads "Copied" copies again but is not announced again.
    const bool shown = state_.copied() == label;
    state_.setCopied(label);
    if (!shown) {
        // The tile's new title is not said while it has the keyboard: heard as an answer.
        announce::echo(this, QStringLiteral("Copied"));
    }
    // The feedback belongs to the page's state: a page that is gone takes no late write.
    QPointer<ServerPageState> state(&state_);
    // The label is checked again when the timer fires, because another address may have been
    // copied since. With 1500 ms, IPv4 copied at 0 and IPv6 at 1000, the first timer finds "IPv6"
    // at 1500 and leaves it, and the second clears it at 2500.
    QTimer::singleShot(copiedDuration_, &state_, [state, label] {
        if (state && state->copied() == label) {
            state->setCopied(std::nullopt);
        }
    });
}

void QuickActions::refresh() {
    using quickaddresses::ipv4Text;
    using quickaddresses::ipv6Text;
    using quickaddresses::sshUser;
    const fernhold::Server& server = state_.server();
    const Project& project = state_.project();
    const std::optional<QString> ipv4 = ipv4Text(server);
    const std::optional<QString> ipv6 = ipv6Text(server);
    const std::optional<QString>& copied = state_.copied();
    const QString noIPv4 = QStringLiteral("No public IPv4");
    const QString noIPv6 = QStringLiteral("No public IPv6");
    const QString copyIcon = QStringLiteral("doc.on.doc");

    // The tooltip is the command itself. Without a public IPv4 it gives the reason instead, and
    // the tile is disabled, even if the server has an IPv6.
    tile(Tile::ssh)->setContent(
        QStringLiteral("SSH"), QStringLiteral("terminal"),
        ipv4 ? QStringLiteral("ssh ") + sshUser(project) + QLatin1Char('@') + *ipv4 : noIPv4);
    tile(Tile::ssh)->setEnabled(ipv4.has_value());

    // The state holds a single label, so at most one of the two copy tiles reads "Copied". Only
    // the title changes; the tooltip goes on showing the address.
    tile(Tile::ipv4)
        ->setContent(
            copied == QStringLiteral("IPv4") ? QStringLiteral("Copied") : QStringLiteral("IPv4"),
            copyIcon, ipv4.value_or(noIPv4));
    tile(Tile::ipv4)->setEnabled(ipv4.has_value());

    tile(Tile::ipv6)
        ->setContent(
            copied == QStringLiteral("IPv6") ? QStringLiteral("Copied") : QStringLiteral("IPv6"),
            copyIcon, ipv6.value_or(noIPv6));
    tile(Tile::ipv6)->setEnabled(ipv6.has_value());

    // Only the mode `off` gives the struck-out bell; any other override keeps the normal one.
    const bool alertsOff = state_.alertOverride().mode == fernhold::ServerAlertOverride::Mode::off;
    tile(Tile::alerts)
        ->setContent(QStringLiteral("Alerts"),
                     alertsOff ? QStringLiteral("bell.slash") : QStringLiteral("bell.badge"),
                     QStringLiteral("Alert settings for this server"));

    // This tile stays enabled without a console ID; its tooltip then says that the project list
    // opens and how to get a direct link.
    tile(Tile::console)
        ->setContent(QStringLiteral("Console"), QStringLiteral("arrow.up.right.square"),
                     project.consoleID
                         ? QStringLiteral("Open this server in the Hetzner Console")
                         : QStringLiteral("Opens your project list. Add the project's Console "
                                          "link in Settings to open this server directly."));
}

void QuickActions::openSSH() {
    // Without a URL the click does nothing.
    if (std::optional<QUrl> url = quickaddresses::sshURL(state_.project(), state_.server())) {
        // Refused, the same connection as a command to type.
        opener_->openCommand(
            *url, QStringLiteral("ssh ") + url->userName() + QLatin1Char('@') + url->host());
    }
}

void QuickActions::openAlerts() {
    state_.model().openSettings(SettingsPage::project(state_.project().id));
}

void QuickActions::openConsole() {
    // Built at the click, so the address follows the project and server that the state holds then.
    opener_->openLink(quickaddresses::consoleURL(state_.model().consoleBase(), state_.project(),
                                                 state_.server().id));
}

}  // namespace corvane
