#pragma once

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
#include "corvane/shell/tray/StatusItem.h"
#include "corvane/shell/tray/TrayModel.h"

namespace corvane {

class SwayWorkArea;

/// The application's presence in the tray: the icon with its status dot and readout, and the
/// drop-down panel that a click on it (or the hot key) opens. Main thread only.
///
/// What it shows comes from the monitoring core through `TrayModel`; a burst of its changes costs
/// one redraw. A press with either button on the tray item toggles the panel; the item's own
/// menu, where the tray host shows one, holds "Open Corvane" and "Quit Corvane".
class StatusBarController final : public QObject {
    Q_OBJECT

public:
    static constexpr double reopenGuardSeconds = 0.3;
    static constexpr int fitDebounceMs = 120;
    /// How long the model stays unchanged before the unopened panel is looked at again (and
    /// prepared again if its shape changed).
    static constexpr int prepareSettleMs = 250;
    /// The object name of the timer that holds that preparation back.
    static inline const QString prepareTimerName = QStringLiteral("panelPrepare");
    /// The object name of the timer that holds a fit back for `fitDebounceMs`.
    static inline const QString fitTimerName = QStringLiteral("panelFit");

    StatusBarController(std::unique_ptr<StatusItem> item, AppActions& actions, TrayModel& model,
                        std::shared_ptr<Clock> clock = SystemClock::shared(),
                        QObject* parent = nullptr);
    ~StatusBarController() override;

    /// Opens (or re-places) the panel under the tray icon.
    void show();
    /// Hides the panel; records the time when it was visible.
    void close();
    /// Closes a visible panel, unless a toggle opened it 0.3 s ago or less (the second press of a
    /// double click); otherwise opens it, unless it closed 0.3 s ago or less.
    void toggle();

    /// How the desktop panel (bar) holding a point is found; the screen's dock windows unless
    /// set. For tests.
    void setBarFinder(std::function<std::optional<QRect>(QPoint)> find) {
        findBar_ = std::move(find);
    }
    /// Where a screen's work area is found when the desktop tells only the whole screen; sway's
    /// (over its IPC socket) in a sway session, none elsewhere, unless set. For tests.
    void setWorkAreaFinder(std::function<std::optional<QRect>(QRect)> find) {
        findWorkArea_ = std::move(find);
    }
    /// The panel's geometry as text, for diagnostics.
    QString frames() const;

    MenuPanel& panel() { return *panel_; }
    const MenuPanel& panel() const { return *panel_; }
    bool panelVisible() const { return panel_->isVisible(); }
    /// Whether the panel has opened since the start: placed on a screen and shown. An opening that
    /// found no screen to open on does not count.
    bool everOpened() const { return opened_; }
    /// When a visible panel was last closed; none before the first close.
    std::optional<fernhold::Instant> closedAt() const { return closedAt_; }
    double height() const { return height_; }
    /// The text beside the icon: empty, or a blank followed by the readout.
    const QString& title() const { return title_; }
    StatusItem& item() { return *item_; }

    /// The item as it shows now, drawn the way a menu bar shows a button: the icon with its dot
    /// and, beside it, the readout, in the application's appearance, at `scale` pixels per point
    /// and transparent around them. For pictures of the item.
    QImage picture(qreal scale) const;

private:
    /// The panel's frame for a content height, or none when no screen is known. Updates
    /// `AppActions::screenHeight`. The anchor is the item's place where the tray tells it, else
    /// the position of the last press where the host gave one (a hand-over or the hot key opens
    /// where that press did), else the tray end of the desktop panel that holds the item where
    /// that is known, else the right end of the screen edge the desktop keeps for a panel (the
    /// top right when it keeps none or both); the panel keeps clear of the desktop panel that
    /// holds the anchor.
    std::optional<QRect> placement(double height);
    /// Draws the icon from the model now (a no-op when nothing it shows has changed).
    void trackIcon();
    /// Takes the measured height of the panel's content and fits the panel to it, debounced.
    void requestFit(double reported);
    void scheduleTrack();
    void applyHeight(double height);
    /// Until the panel first opens, the hidden panel is placed and prepared
    /// (`MenuPanel::prepare`) at the first turn of the event loop after its start (a queued call),
    /// and again, queued in the same way, for each new height its content reports, so that the
    /// first opening finds its work done. A change of the model (a poll applied) prepares it once
    /// more after `prepareSettleMs` without a further change, if the panel's `Shape` changed since
    /// it was last prepared: the rows a poll makes are drawn with their own text and fonts for the
    /// first time then, not at the opening, even where the screen caps the height they would
    /// change. Later polls, which the hidden rows wait out, cost only that look at the shape.
    /// Nothing it shows is read ahead: the panel's pages read what changed as it opens.
    void schedulePrepare();
    void prepare();
    /// What the hidden panel would lay out, roughly: how many widgets it holds and how many of
    /// them are not hidden. Rows made, removed or put in waiting change it; new values do not.
    struct Shape {
        qsizetype widgets = 0;
        qsizetype shown = 0;
        bool operator==(const Shape&) const = default;
    };
    Shape shape() const;

    std::unique_ptr<StatusItem> item_;
    std::unique_ptr<MenuPanel> panel_;
    QMenu menu_;
    AppActions& actions_;
    TrayModel& model_;
    std::shared_ptr<Clock> clock_;

    double height_ = 420;
    std::optional<fernhold::Instant> lastResize_;
    std::optional<fernhold::Instant> closedAt_;
    std::optional<fernhold::Instant> openedAt_;
    QTimer pendingFit_;
    QTimer pendingPrepare_;
    double pendingHeight_ = 0;
    std::optional<QPoint> clickPoint_;
    std::function<std::optional<QRect>(QPoint)> findBar_;
    std::function<std::optional<QRect>(QRect)> findWorkArea_;
    SwayWorkArea* sway_ = nullptr;
    bool trackScheduled_ = false;
    bool opened_ = false;
    bool prepareScheduled_ = false;
    double preparedHeight_ = 0;
    std::optional<Shape> preparedShape_;
    QString title_;
    std::optional<StatusItemContent> drawn_;
};

}  // namespace corvane
