#pragma once

#include <QColor>
#include <QImage>
#include <QMenu>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

#include "corvane/core/Clock.h"
#include "corvane/kit/AppActions.h"
#include "corvane/shell/panel/MenuPanel.h"
#include "corvane/shell/panel/PanelPlacement.h"
#include "corvane/shell/tray/TrayIcon.h"

namespace corvane {

/// The application's presence in the tray: the icon with its status dot and readout, and the
/// drop-down panel that a click on it (or the hot key) opens. Main thread only.
///
/// What it shows comes from the monitoring core through the closures of `Inputs`; `watch()` hooks
/// up a change signal of the core, and a burst of changes costs one redraw.
class StatusBarController final : public QObject {
    Q_OBJECT

public:
    struct Inputs {
        std::function<bool()> hasProjects = [] { return false; };
        std::function<std::optional<QColor>()> menuDot = [] { return std::nullopt; };
        std::function<QString()> readoutText = [] { return QString(); };
        /// Called once each time the panel opens.
        std::function<void()> refreshIfStale = [] {};
    };

    /// Draws the tray glyph, with the status dot when one is given.
    using IconPainter = std::function<QImage(std::optional<QColor> dot)>;

    static constexpr double reopenGuardSeconds = 0.3;
    static constexpr int fitDebounceMs = 120;

    StatusBarController(std::unique_ptr<TrayIcon> tray, AppActions& actions, Inputs inputs,
                        std::shared_ptr<Clock> clock = SystemClock::shared(),
                        QObject* parent = nullptr);
    ~StatusBarController() override;

    /// Redraws the icon (once, on the next turn of the event loop) whenever `signal` fires.
    template <class Sender, class Signal>
    void watch(const Sender* sender, Signal signal) {
        connect(sender, signal, this, &StatusBarController::scheduleTrack);
    }

    /// Opens (or re-places) the panel under the tray icon.
    void show();
    /// Hides the panel; records the time when it was visible.
    void close();
    /// Closes a visible panel; otherwise opens it, unless it closed 0.3 s ago or less.
    void toggle();

    /// The panel's frame for a content height, or none when no screen is known. Updates
    /// `AppActions::screenHeight`.
    std::optional<QRect> placement(double height);
    /// Takes the measured height of the panel's content and fits the panel to it, debounced.
    void requestFit(double reported);
    /// The panel's geometry as text, for diagnostics.
    QString frames() const;

    MenuPanel& panel() { return *panel_; }
    const MenuPanel& panel() const { return *panel_; }
    bool panelVisible() const { return panel_->isVisible(); }
    /// When a visible panel was last closed; none before the first close.
    std::optional<fernhold::Instant> closedAt() const { return closedAt_; }
    double height() const { return height_; }
    /// The text beside the icon: empty, or a blank followed by the readout.
    const QString& title() const { return title_; }
    QMenu& menu() { return menu_; }

    /// Replaces the icon painter (the default draws a plain rack glyph) and redraws.
    void setIconPainter(IconPainter painter);
    /// Composes the tray image: the glyph with the title drawn to its right.
    static QImage composeImage(const QImage& glyph, const QString& title, const QColor& textColour);
    static QImage statusGlyph(std::optional<QColor> dot);

    /// Draws the icon from the current inputs now.
    void trackIcon();

private:
    void scheduleTrack();
    void applyHeight(double height);

    std::unique_ptr<TrayIcon> tray_;
    std::unique_ptr<MenuPanel> panel_;
    QMenu menu_;
    AppActions& actions_;
    Inputs inputs_;
    std::shared_ptr<Clock> clock_;
    IconPainter iconPainter_ = &StatusBarController::statusGlyph;

    double height_ = 420;
    std::optional<fernhold::Instant> lastResize_;
    std::optional<fernhold::Instant> closedAt_;
    QTimer pendingFit_;
    double pendingHeight_ = 0;
    std::optional<QPoint> clickPoint_;
    bool trackScheduled_ = false;
    QString title_;
    std::optional<std::pair<std::optional<QRgb>, QString>> drawn_;
};

}  // namespace corvane
