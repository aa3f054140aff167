#pragma once

#include <QString>

#include <optional>

#include "corvane/kit/Theme.h"

namespace corvane {

/// What the tray item knows of the program that shows it on a StatusNotifierItem desktop, and
/// how it suits itself to it. Hosts differ in what they show (only GNOME's AppIndicator
/// extension draws the Ayatana label beside the icon), in what a left press does (GNOME's opens
/// the item's menu when it has one) and in what position they send with a press (waybar sends
/// one local to its own bar). Where the host is not known the answers are the cautious ones:
/// the readout goes into the icon and a press goes to us.
struct TrayHost {
    enum class Kind { unknown, gnome, kde, xfce, lxqt, waybar };

    Kind kind = Kind::unknown;
    /// The host shows `XAyatanaLabel` beside the icon, so the icon need not carry the readout.
    bool drawsLabel = false;
    /// A left press opens the item's menu when there is one: we publish none, so that the
    /// press reaches us.
    bool menuOnPrimary = false;
    /// The position sent with a press is in screen coordinates.
    bool trustsPosition = true;
    /// The item registers by its object path, not by its bus name. GNOME's extension watches an
    /// item registered by name for that name's arrival, and on it forgets the item's id and menu
    /// and reads them again; when the arrival is told after its first reading of the item and
    /// before it has looked at the result (a busy shell), it finds neither and drops the item, and
    /// the same again each time the item registers anew. An item registered by path is reached
    /// through our connection alone, and nothing of it is forgotten while it is set up.
    bool registersByPath = false;
    /// The tone of the host's panel as it comes, for when it cannot be measured.
    std::optional<Appearance> usualPanel;
    /// The host's bar takes whatever colour its user's style sheet gives it, and its pixels
    /// cannot be read (a Wayland bar): the ink must read on any bar.
    bool styledBar = false;

    /// The host from the desktop's name (XDG_CURRENT_DESKTOP, a colon-separated list) and the
    /// name of the process that owns the StatusNotifierWatcher (empty when not known). The
    /// watcher's owner wins: it is the program that shows us.
    static TrayHost identify(const QString& desktop, const QString& watcherProcess);
    static TrayHost of(Kind kind);
};

}  // namespace corvane
