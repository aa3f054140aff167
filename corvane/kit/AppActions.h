#pragma once

#include <QObject>

#include <functional>
#include <optional>
#include <utility>

#include "corvane/core/MetricRange.h"
#include "corvane/core/PanelRoute.h"

namespace corvane {

/// The small shared object through which views reach the shell without knowing it: they ask for
/// the settings window, report the panel's content height, remember the chosen chart range and
/// ask for the hot key to be registered again. One instance lives for the whole process; main
/// thread only.
///
/// The operations start as no-ops; replacing one always notifies (`operationsChanged`). The
/// values notify only when they really change.
class AppActions final : public QObject {
    Q_OBJECT

public:
    using Operation = std::function<void()>;
    using HeightOperation = std::function<void(double)>;

    explicit AppActions(QObject* parent = nullptr) : QObject(parent) {}

    // Calling the operations.
    void showSettings() const { showSettings_(); }
    void openPanel() const { openPanel_(); }
    void resize(double height) const { resize_(height); }
    void shortcutChanged() const { shortcutChanged_(); }

    // Installing them. An empty function installs a no-op.
    void setShowSettings(Operation op) { install(showSettings_, std::move(op)); }
    void setOpenPanel(Operation op) { install(openPanel_, std::move(op)); }
    void setResize(HeightOperation op) { install(resize_, std::move(op)); }
    void setShortcutChanged(Operation op) { install(shortcutChanged_, std::move(op)); }

    /// A page the panel is asked to show; the panel applies it and sets it back to none.
    const std::optional<PanelRoute>& route() const { return route_; }
    void setRoute(std::optional<PanelRoute> route);

    /// The usable screen height the panel was last fitted into; 800 until the first placement.
    double screenHeight() const { return screenHeight_; }
    void setScreenHeight(double height);

    /// The chart range last chosen on a server page while the application runs.
    const std::optional<MetricRange>& chartRange() const { return chartRange_; }
    void setChartRange(std::optional<MetricRange> range);

    /// How many times the panel has opened.
    int opened() const { return opened_; }
    void setOpened(int opened);

Q_SIGNALS:
    void operationsChanged();
    void routeChanged();
    void screenHeightChanged(double height);
    void chartRangeChanged();
    void openedChanged(int opened);

private:
    template <class Fn>
    void install(Fn& field, Fn op) {
        field = op ? std::move(op) : Fn([](auto&&...) {});
        Q_EMIT operationsChanged();
    }

    Operation showSettings_ = [] {};
    Operation openPanel_ = [] {};
    HeightOperation resize_ = [](double) {};
    Operation shortcutChanged_ = [] {};
    std::optional<PanelRoute> route_;
    double screenHeight_ = 800;
    std::optional<MetricRange> chartRange_;
    int opened_ = 0;
};

}  // namespace corvane
