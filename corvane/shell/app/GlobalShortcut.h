#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

#include "corvane/core/PanelShortcut.h"
#include "corvane/shell/app/HotKey.h"

namespace corvane {

/// The one system-wide key combination that toggles the panel. `apply` replaces the registered
/// combination by the chosen one; each press calls `action` on the next turn of the main event
/// loop. At most one combination is ever registered. Main thread only.
class GlobalShortcut final : public QObject {
    Q_OBJECT

public:
    explicit GlobalShortcut(std::unique_ptr<HotKeyGrabber> grabber = makeSystemHotKeyGrabber(),
                            QObject* parent = nullptr);

    /// Unregisters the current combination, then registers the chosen one (nothing for `off`).
    /// A combination the session refuses leaves no hot key until another choice is applied.
    void apply(PanelShortcut choice);

    /// The combination registered now; none before the first apply, after `off`, after a refusal
    /// and where the session offers no global keys.
    std::optional<PanelShortcut> registered() const { return registered_; }
    /// Whether this session offers global hot keys at all (X11: yes; Wayland: no).
    bool available() const { return grabber_->available(); }

    /// Called on each press; nothing happens while it is empty.
    std::function<void()> action;

private:
    /// The X11 key and modifiers of a choice; none for `off`. Keys are positions: R is the key
    /// where R sits on a US layout, whatever the layout in use; Command is the Super key.
    static std::optional<KeyChord> chord(PanelShortcut choice);

    std::unique_ptr<HotKeyGrabber> grabber_;
    std::optional<PanelShortcut> registered_;
};

}  // namespace corvane
