#pragma once

#include <QString>
#include <QUuid>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "corvane/core/AppSettings.h"
#include "corvane/core/DetailTarget.h"
#include "corvane/core/Project.h"
#include "corvane/core/ProjectData.h"
#include "corvane/kit/AncestorWatch.h"
#include "corvane/kit/PendingRefresh.h"
#include "corvane/kit/SliceSize.h"
#include "corvane/shell/servers/ProjectSection.h"
#include "fernhold/agent/AgentSnapshot.h"
#include "fernhold/engine/FiringAlert.h"
#include "fernhold/models/Server.h"

namespace corvane {

class ServerListModel;

/// The body of the panel's Servers tab: a section per project in view, each with a collapsible
/// header while two or more projects are in view, and a row per server in alert order (critical
/// first, then warnings, then servers that are not running, then running ones, each group by
/// name). A section without rows shows the loading skeleton, "Not loaded. See the message above."
/// or the console line of a project without servers. A search query keeps the matching servers
/// and leaves out the sections of loaded projects without a match.
///
/// The list is computed as a plain plan (`plan`) from plain inputs and then applied to the
/// widgets, which are kept by project and server number and updated in place: a poll repaints
/// only the rows whose look changed. Bound to a `ServerListModel` (`bind`), the list follows the
/// core by itself; while hidden it reads nothing but the polls that bring rows it has not made yet
/// (the first of each project), so that opening the panel never makes them; and not those where
/// it would not show with its window (on a page the panel left). Its sections are
/// `ProjectSection`s, placed top to bottom in order; a section it drops is hidden at once and
/// deleted later, one a search leaves out waits hidden for the search to bring it back. Inside a
/// scroll area, only the rows in view and those within a view's height of it (at least
/// `reachMargin`) show; the others wait hidden in their places and show as scrolling brings them
/// near, so that the panel opens at the cost of what it shows, whatever the number of servers.
/// Bound, it makes the rows of the first `rowsAtOnce` servers with the read that brings them and
/// the rest in slices of about `sliceMs`, one per turn of the event loop, so that no read holds
/// the application long however many servers come at once; a row asked for (`rowOf`) is made at
/// once, with the rows before it in its section.
class ServerList : public QWidget {
    Q_OBJECT

public:
    /// One section's source: the project and what its poller holds.
    struct Section {
        Project project;
        /// Null when the project has no poller.
        const ProjectData* data = nullptr;
        /// The poller reports a problem.
        bool hasProblem = false;
        /// The poller's firing alerts that are not snoozed, most severe first.
        std::vector<fernhold::FiringAlert> visibleAlerts;
        /// Without a poller: the keyring has not answered for the token yet.
        bool awaitingToken = false;
    };

    /// Everything the list is computed from.
    struct State {
        /// The projects in view, in order.
        std::vector<Section> sections;
        std::set<QUuid> collapsed;
        QString query;
        std::optional<DetailTarget> highlighted;
        AppSettings settings;
        /// The latest agent snapshot of a server; null when there is none.
        std::function<const fernhold::AgentSnapshot*(const QUuid&, std::int64_t)> agent;
    };

    /// The sections to show, in order; a section left out by the search is not in the plan.
    static std::vector<SectionPlan> plan(const State& state);

    explicit ServerList(QWidget* parent = nullptr);
    ~ServerList() override;

    /// Shows a plan: sections and rows that stay are updated in place. The sections of the
    /// projects in `setAside` that the plan leaves out (a search matched none of their servers)
    /// wait hidden, rows and all, for a plan that lists them again.
    ProjectSection::Changes apply(const std::vector<SectionPlan>& plan, bool compact,
                                  const std::set<QUuid>& setAside = {});

    /// Follows the model from now on, and shows its state at once.
    void bind(ServerListModel& model);

    /// The search text as typed; the bound list updates at once.
    void setQuery(const QString& query);
    void setHighlighted(const std::optional<DetailTarget>& target);

    /// The row of a server of that project (a `ServerRow` or `CompactServerRow`), in its place
    /// whether it shows or waits hidden out of reach: scrolling it into view shows it. Null when
    /// the list shows no row of it (its section folded, loading or left out by the search, or the
    /// server not in it). A row the list has still to make is made first.
    RowButton* rowOf(const QUuid& project, std::int64_t server);

    /// The bound list's rows made with each read, before the slices that make the rest.
    static constexpr std::size_t rowsAtOnce = 40;
    /// How long a slice of rows should take.
    static constexpr int sliceMs = 10;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    /// How far above and below the part in view rows show, at the least.
    static constexpr int reachMargin = 240;

Q_SIGNALS:
    /// A row was clicked: the panel opens that server's page.
    void open(const QUuid& project, std::int64_t server);
    /// A header was clicked while the list is not bound to a project store.
    void toggleRequested(const QUuid& project);
    /// The list's height may have changed.
    void contentChanged();

protected:
    bool event(QEvent* event) override;
    /// Tab from the last row made so far of a section, while rows are still to come, makes the
    /// next slice first: the keyboard goes on to the section's next row, not past the rows to come.
    bool focusNextPrevChild(bool next) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    /// As `apply`, making no more new rows than `budget` allows, the row of `through` whatever.
    ProjectSection::Changes applyWithin(
        const std::vector<SectionPlan>& plan, bool compact, const std::set<QUuid>& setAside,
        std::size_t budget, const std::optional<std::pair<QUuid, std::int64_t>>& through);
    /// Recomputes from the bound model now, making at most `budget` new rows (and the row of
    /// `through`); returns what changed. Rows left unmade come with the next slices.
    ProjectSection::Changes refresh(
        std::size_t budget = rowsAtOnce,
        const std::optional<std::pair<QUuid, std::int64_t>>& through = std::nullopt);
    /// Makes the next slice of the rows left unmade, on its turn of the event loop.
    void buildSlice();
    /// Makes a slice of the rows left unmade now.
    void makeSlice();
    /// The state the bound model gives now (with the current query and highlight).
    State currentState() const;
    void scheduleRefresh();
    void toggle(const QUuid& project);
    void relayout();
    /// Tells each section which of its rows are in reach of the part of the list in the view of
    /// the scroll area around it.
    void reach();

    ServerListModel* model_ = nullptr;
    QString query_;
    std::optional<DetailTarget> highlighted_;
    PendingRefresh pendingRefresh_;
    std::vector<ProjectSection*> order_;
    std::map<QUuid, ProjectSection*> byProject_;
    /// Sections a search left out, hidden, by project.
    std::map<QUuid, ProjectSection*> aside_;
    /// No section waited for its first poll when the list last read the model.
    bool rowsMade_ = false;
    bool makeScheduled_ = false;
    /// Rows the last read planned and left unmade.
    int unmade_ = 0;
    bool sliceDue_ = false;
    /// How many rows a slice makes, learnt from the time the last one took.
    SliceSize slice_{rowsAtOnce, sliceMs};
    /// The view of the scroll area around the list, and the widgets from the list's parent up to
    /// it, whose moves and sizes change the part of the list in view: each brings rows into
    /// reach. Last, so that it goes first.
    AncestorWatch watch_;
};

}  // namespace corvane
