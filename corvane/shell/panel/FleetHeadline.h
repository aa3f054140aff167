#pragma once

#include <QString>
#include <QUuid>
#include <QWidget>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "corvane/core/ProjectAlert.h"
#include "corvane/kit/PendingRefresh.h"
#include "corvane/kit/Theme.h"
#include "corvane/shell/panel/FleetCard.h"
#include "fernhold/engine/Severity.h"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace corvane {

class FleetHeadlineModel;
class HeadlineCard;
class HeadlineGlyph;
class RollingLabel;

/// The summary card at the top of the panel's list page: one line that says how the servers of
/// the projects in view are doing, with a status glyph, the average CPU and the month's cost so
/// far, and under it the firing alerts (the first two, or all of them after "Show more"), each
/// opening its server on a click and with a button that snoozes it for a day. Before any project
/// in view has completed a poll the card shows nothing and takes no room. Object names: the card
/// "headlineCard" (hidden while it shows nothing), the title "headlineTitle", the cost figure
/// "costFigure" (hidden without a cost) with its value "costValue", each alert row "alertRow"
/// with its text block "alertText" (the tooltip) and "alertSubtitle" (the line under the title
/// as its accessible name), the "Show more" button "alertToggle".
class FleetHeadline : public QWidget {
    Q_OBJECT

public:
    /// What the card is computed from.
    struct State {
        /// The figures of the pollers in view that have completed a poll, in scope order: values
        /// of the card's own, which outlive the poll they were read from.
        std::vector<fleetcard::ProjectFigures> reporting;
        /// The visible alerts of every project, most severe first, then newest first.
        std::vector<ProjectAlert> alerts;
        /// The month-to-date cost as text; absent leaves the cost figure out.
        std::optional<QString> cost;
        /// How many projects are in view, and the selected project.
        std::size_t scopeCount = 0;
        std::optional<QUuid> selectedID;
    };

    /// One alert row.
    struct AlertLine {
        ProjectAlert alert;
        QString icon;
        ThemeColor color = ThemeColor::info;
        QString title;
        /// Regular weight for an info alert, semibold otherwise.
        bool semibold = false;
        QString subtitle;
        /// The project's name that starts the subtitle; empty when the subtitle has none. Shown
        /// shortened with "…" where the row is too narrow, so the time after it stays whole.
        QString subtitleName;
        /// "Open the server" for an alert of one server, else empty.
        QString tooltip;
        friend bool operator==(const AlertLine&, const AlertLine&) = default;
    };

    struct Look {
        /// False: the card is left out.
        bool shown = false;
        bool calm = true;
        ThemeColor tint = ThemeColor::green;
        QString glyph;
        ThemeColor glyphColor = ThemeColor::green;
        QString title;
        /// The title as heard: after the worst alert's severity ("Critical, 2 alerts"), which
        /// the card shows only as its tint, where an alert that counts tints it.
        QString heardTitle;
        std::optional<QString> cpu;
        std::optional<QString> cost;
        /// The rows shown, in alert order.
        std::vector<AlertLine> rows;
        /// Whether the alert list shows at all (any alert, info included).
        bool hasAlerts = false;
        /// "Show 3 more" or "Show less"; absent with fewer than three alerts.
        std::optional<QString> toggle;
        friend bool operator==(const Look&, const Look&) = default;
    };

    static Look look(const State& state, bool expanded);

    explicit FleetHeadline(QWidget* parent = nullptr);

    /// Shows the state; the alert list keeps its expanded state.
    void setState(State state);
    /// Follows the model from now on: its projects in view, their data, alerts and costs.
    /// Snoozes go to the model.
    void bind(FleetHeadlineModel& model);

Q_SIGNALS:
    /// The user clicked an alert's text: the panel opens its server.
    void open(const corvane::ProjectAlert& alert);
    /// The user asked to hide the alert for a day.
    void snoozeRequested(const corvane::ProjectAlert& alert);
    void contentChanged();

protected:
    void changeEvent(QEvent* event) override;

private:
    /// Recomputes from the bound model now.
    void refresh();
    void setExpanded(bool expanded);
    void apply(const Look& look, bool force = false);
    void rebuildRows();
    void scheduleRefresh();

    State state_;
    Look look_;
    bool expanded_ = false;
    PendingRefresh pendingRefresh_;
    bool reapplying_ = false;
    FleetHeadlineModel* model_ = nullptr;

    HeadlineCard* card_;
    HeadlineGlyph* glyph_;
    QLabel* title_;
    QWidget* cpuFigure_;
    RollingLabel* cpu_;
    QWidget* costFigure_;
    RollingLabel* cost_;
    QWidget* alertList_;
    QVBoxLayout* rowsBox_;
    QPushButton* toggle_;
    std::vector<QWidget*> rows_;
};

}  // namespace corvane
