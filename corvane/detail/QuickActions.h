#pragma once

#include <QAbstractButton>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>

#include "corvane/core/Project.h"
#include "fernhold/models/Server.h"

namespace corvane {

class LinkOpener;
class ServerPageState;

/// One tile of the quick-action row: a symbol over a short title on a rounded card, as wide as
/// the row gives it and at least 48 high. A disabled tile is drawn at 0.4 opacity.
class QuickActionTile final : public QAbstractButton {
    Q_OBJECT

public:
    explicit QuickActionTile(QWidget* parent = nullptr);

    /// Title, symbol name and tooltip; repaints only when one of them changed.
    void setContent(const QString& title, const QString& icon, const QString& help);

    QString icon() const { return icon_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString icon_;
    QString help_;
};

/// The row of five quick actions under the server page's header: SSH, copy the public IPv4,
/// copy the public IPv6, the server's alert settings and the server in the provider's console.
/// Addresses open through the page's model; when the desktop refuses one, a note under the row
/// says so and shows the address, or for SSH the command, to copy (a `LinkOpener`).
class QuickActions final : public QWidget {
    Q_OBJECT

public:
    enum class Tile { ssh, ipv4, ipv6, alerts, console };
    static constexpr std::array<Tile, 5> allTiles{Tile::ssh, Tile::ipv4, Tile::ipv6, Tile::alerts,
                                                  Tile::console};
    /// How long a copy tile reads "Copied".
    static constexpr std::chrono::milliseconds copiedFor{1500};

    explicit QuickActions(ServerPageState& state, QWidget* parent = nullptr);

    /// How long "Copied" stays; tests shorten it.
    void setCopiedDuration(std::chrono::milliseconds duration) { copiedDuration_ = duration; }

private:
    QuickActionTile* tile(Tile which) const { return tiles_[static_cast<std::size_t>(which)]; }
    /// Puts the text on the clipboard as plain text and lets the tile of that label read
    /// "Copied" for a while; nothing for an absent text.
    void copy(const std::optional<QString>& text, const QString& label);
    void refresh();
    void openSSH();
    void openAlerts();
    void openConsole();

    ServerPageState& state_;
    std::array<QuickActionTile*, 5> tiles_{};
    LinkOpener* opener_;
    std::chrono::milliseconds copiedDuration_ = copiedFor;
};

}  // namespace corvane
