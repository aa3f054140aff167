#include "corvane/shell/servers/ServerList.h"

#include <QEvent>
#include <QTimer>

#include <algorithm>
#include <limits>
#include <string>
#include <utility>

#include "corvane/kit/OpenTrace.h"
#include "corvane/kit/ServerMatch.h"
#include "corvane/shell/servers/ServerListModel.h"
#include "corvane/shell/servers/ServerOrder.h"
#include "fernhold/engine/RuleKind.h"

namespace corvane {

namespace {

constexpr int topSpace = 4;

/// The user's environment choices of one project's servers, by number.
class ServerListChoices {
public:
    ServerListChoices(const AppSettings& settings, const QUuid& project)
        : choices_(AppSettings::servers(settings.serverEnvironments, project)) {}

    std::optional<ServerEnvironment> of(std::int64_t server) const {
        auto found = choices_.find(server);
        return found == choices_.end() ? std::nullopt : std::optional(found->second);
    }

private:
    std::map<std::int64_t, ServerEnvironment> choices_;
};

/// Under a query, which servers of a polled section match, in the data's order; none when no
/// server matches.
std::optional<std::vector<bool>> serverListMatches(const ServerList::Section& section,
                                                   const ServerListChoices& choices,
                                                   const QStringList& words) {
    const QString projectName = QString::fromStdString(section.project.name);
    std::vector<bool> matching;
    bool any = false;
    matching.reserve(section.data->servers.size());
    for (const auto& server : section.data->servers) {
        const bool match = ServerMatch::matches(server, projectName, choices.of(server.id), words);
        matching.push_back(match);
        any = any || match;
    }
    if (!any) {
        return std::nullopt;
    }
    return matching;
}

/// The rows of a loaded section in list order; under a query only the matching servers.
std::vector<SectionRow> serverListRows(const ServerList::State& state,
                                       const ServerList::Section& section,
                                       const ServerListChoices& choices,
                                       const std::vector<bool>* matching) {
    const Project& project = section.project;
    const bool compact = state.settings.compactList;
    const auto& servers = section.data->servers;
    // Built once per section: it copies the rules and the overrides.
    const fernhold::AlertSettings alertSettings =
        compact ? state.settings.alertSettings(project.id, project.budget)
                : fernhold::AlertSettings{};
    std::vector<SectionRow> rows;
    for (const fernhold::Server* server : serverorder::sorted(servers, section.visibleAlerts)) {
        if (matching != nullptr &&
            !(*matching)[static_cast<std::size_t>(server - servers.data())]) {
            continue;
        }
        SectionRow row;
        row.input.server = server;
        row.input.environment = shownEnvironment(server->labels, choices.of(server->id));
        if (auto found = section.data->metrics.find(server->id);
            found != section.data->metrics.end()) {
            row.input.metrics = &found->second;
        }
        row.input.alert = serverorder::alertFor(server->id, section.visibleAlerts);
        if (compact) {
            if (const auto rule =
                    alertSettings.rule(fernhold::RuleKind::sustainedCPU, server->id)) {
                row.input.threshold = rule->threshold;
            }
        } else if (state.agent) {
            row.input.agent = state.agent(project.id, server->id);
        }
        row.highlighted = state.highlighted == DetailTarget::plain(project.id, server->id);
        rows.push_back(row);
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows[i].input.showsDivider = i + 1 < rows.size();
    }
    return rows;
}

/// True when nothing between the widget and its window is hidden: it shows as its window does. A
/// page the panel left is hidden, kept a while, and never shown again.
bool showsWithWindow(const QWidget& widget) {
    for (const QWidget* at = &widget; at != nullptr && !at->isWindow(); at = at->parentWidget()) {
        if (at->isHidden()) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::vector<SectionPlan> ServerList::plan(const State& state) {
    std::vector<SectionPlan> out;
    const bool searching = !state.query.isEmpty();
    const QStringList words = ServerMatch::words(state.query);
    const bool headed = state.sections.size() >= 2;

    for (const Section& section : state.sections) {
        const Project& project = section.project;
        const bool hasPoller = section.data != nullptr;
        const ServerListChoices choices(state.settings, project.id);

        // Under a query, a polled project without a matching server is left out.
        std::optional<std::vector<bool>> matching;
        if (searching && hasPoller) {
            matching = serverListMatches(section, choices, words);
            if (!matching) {
                continue;
            }
        }

        SectionPlan planned;
        planned.project = project.id;
        const bool collapsed = !searching && state.collapsed.count(project.id) > 0;
        if (headed) {
            planned.header = ProjectHeader::look(project, hasPoller, section.data,
                                                 section.visibleAlerts, collapsed);
        }
        if (headed && collapsed) {
            planned.body = SectionPlan::Body::collapsed;
        } else if (!hasPoller) {
            planned.body = section.awaitingToken ? SectionPlan::Body::placeholder
                                                 : SectionPlan::Body::notLoaded;
        } else if (!section.data->lastUpdated) {
            planned.body =
                section.hasProblem ? SectionPlan::Body::notLoaded : SectionPlan::Body::placeholder;
        } else {
            planned.rows = serverListRows(state, section, choices, matching ? &*matching : nullptr);
            if (matching) {
                for (std::size_t i = 0; i < matching->size(); ++i) {
                    if (!(*matching)[i]) {
                        planned.setAside.push_back(section.data->servers[i].id);
                    }
                }
            }
            planned.body =
                planned.rows.empty() ? SectionPlan::Body::noServers : SectionPlan::Body::rows;
        }
        out.push_back(std::move(planned));
    }
    return out;
}

// ---- The widget ----

// Scrolling moves the widget the area holds; a page that grows, or a part above the list that comes
// or goes, moves or sizes another one of the widgets up to the area's view: each brings rows into
// view. Outside a scroll area, each is watched for being put into one.
ServerList::ServerList(QWidget* parent)
    : QWidget(parent), watch_(this, AncestorWatch::Reach::nearestView, [this] { reach(); }) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

ServerList::~ServerList() = default;

ProjectSection::Changes ServerList::apply(const std::vector<SectionPlan>& plan, bool compact,
                                          const std::set<QUuid>& setAside) {
    return applyWithin(plan, compact, setAside, std::numeric_limits<std::size_t>::max(),
                       std::nullopt);
}

ProjectSection::Changes ServerList::applyWithin(
    const std::vector<SectionPlan>& plan, bool compact, const std::set<QUuid>& setAside,
    std::size_t budget, const std::optional<std::pair<QUuid, std::int64_t>>& through) {
    ProjectSection::Budget rows{budget, std::nullopt};
    ProjectSection::Changes changes;
    std::vector<ProjectSection*> next;
    next.reserve(plan.size());
    bool moved = plan.size() != order_.size();
    for (std::size_t i = 0; i < plan.size(); ++i) {
        const SectionPlan& planned = plan[i];
        ProjectSection* section = nullptr;
        if (auto found = byProject_.find(planned.project); found != byProject_.end()) {
            section = found->second;
        } else if (auto waiting = aside_.find(planned.project); waiting != aside_.end()) {
            section = waiting->second;
            aside_.erase(waiting);
            byProject_.emplace(planned.project, section);
            section->show();
        } else {
            section = new ProjectSection(planned.project, this);
            section->setGeometry(0, 0, width(), 0);
            const QUuid project = planned.project;
            connect(section, &ProjectSection::toggleRequested, this,
                    [this, project] { toggle(project); });
            connect(section, &ProjectSection::rowClicked, this,
                    [this, project](std::int64_t server) { Q_EMIT open(project, server); });
            byProject_.emplace(planned.project, section);
            section->show();
        }
        const int before = section->sizeHint().height();
        rows.through = through && through->first == planned.project ? std::optional(through->second)
                                                                    : std::nullopt;
        changes += section->apply(planned, compact, rows);
        moved = moved || (i < order_.size() && order_[i] != section) ||
                section->sizeHint().height() != before || section->geometry().isEmpty();
        next.push_back(section);
    }
    for (auto it = byProject_.begin(); it != byProject_.end();) {
        if (std::find(next.begin(), next.end(), it->second) == next.end()) {
            it->second->hide();
            if (setAside.count(it->first) != 0) {
                aside_.emplace(it->first, it->second);
            } else {
                changes.removed += static_cast<int>(it->second->rows().size());
                it->second->deleteLater();
            }
            it = byProject_.erase(it);
            moved = true;
        } else {
            ++it;
        }
    }
    for (auto it = aside_.begin(); it != aside_.end();) {
        if (setAside.count(it->first) == 0) {
            changes.removed += static_cast<int>(it->second->rows().size());
            it->second->deleteLater();
            it = aside_.erase(it);
        } else {
            ++it;
        }
    }
    order_ = std::move(next);
    if (moved) {
        relayout();
        updateGeometry();
        Q_EMIT contentChanged();
    }
    return changes;
}

void ServerList::bind(ServerListModel& model) {
    model_ = &model;
    connect(model_, &ServerListModel::changed, this, &ServerList::scheduleRefresh);
    refresh();
}

ServerList::State ServerList::currentState() const {
    State state;
    state.query = query_;
    state.highlighted = highlighted_;
    if (model_ == nullptr) {
        return state;
    }
    state.settings = model_->settings();
    state.collapsed = model_->collapsed();
    for (const Project& project : model_->scope()) {
        Section section;
        section.project = project;
        section.data = model_->data(project.id);
        if (section.data != nullptr) {
            section.hasProblem = model_->hasProblem(project.id);
            section.visibleAlerts = model_->visibleAlerts(project.id);
        } else {
            section.awaitingToken = model_->awaitingToken(project.id);
        }
        state.sections.push_back(std::move(section));
    }
    const ServerListModel* model = model_;
    state.agent = [model](const QUuid& project, std::int64_t server) {
        return model->agent(project, server);
    };
    return state;
}

ProjectSection::Changes ServerList::refresh(
    std::size_t budget, const std::optional<std::pair<QUuid, std::int64_t>>& through) {
    OpenTrace::Span span("list");
    pendingRefresh_.done();
    if (model_ == nullptr) {
        return {};
    }
    const State state = currentState();
    const std::vector<SectionPlan> planned = plan(state);
    rowsMade_ = std::none_of(planned.begin(), planned.end(), [](const SectionPlan& section) {
        return section.body == SectionPlan::Body::placeholder;
    });
    // Under a query, the sections it leaves out wait hidden: a shorter query shows them again
    // without making their rows anew.
    std::set<QUuid> setAside;
    if (!state.query.isEmpty()) {
        for (const Section& section : state.sections) {
            setAside.insert(section.project.id);
        }
        for (const SectionPlan& section : planned) {
            setAside.erase(section.project);
        }
    }
    // The highlighted search hit is made whatever the budget: the field's arrows reach it.
    std::optional<std::pair<QUuid, std::int64_t>> reached = through;
    if (!reached && highlighted_) {
        reached = std::pair(highlighted_->project, highlighted_->server);
    }
    const ProjectSection::Changes changes =
        applyWithin(planned, state.settings.compactList, setAside, budget, reached);
    unmade_ = changes.unmade;
    if (unmade_ > 0 && !std::exchange(sliceDue_, true)) {
        QTimer::singleShot(0, this, &ServerList::buildSlice);
    }
    return changes;
}

void ServerList::buildSlice() {
    sliceDue_ = false;
    // A page the panel left is never shown again: its rows are not worth making.
    if (unmade_ == 0 || !showsWithWindow(*this)) {
        return;
    }
    makeSlice();
}

void ServerList::makeSlice() {
    slice_.start();
    refresh(slice_.count());
    slice_.finish();
}

bool ServerList::focusNextPrevChild(bool next) {
    QWidget* focus = window()->focusWidget();
    if (next && unmade_ > 0 && focus != nullptr && isAncestorOf(focus)) {
        // Rows are made in the list's order, so the next slice brings the section's next row
        // first; the slice due on the next turn then goes on from there.
        const auto lastMade = [focus](const ProjectSection* section) {
            return section->isAncestorOf(focus) &&
                   (section->rows().empty() || section->rows().back() == focus ||
                    section->rows().back()->isAncestorOf(focus));
        };
        if (std::any_of(order_.begin(), order_.end(), lastMade)) {
            makeSlice();
        }
    }
    return QWidget::focusNextPrevChild(next);
}

void ServerList::scheduleRefresh() {
    if (!isVisible() && !rowsMade_ && showsWithWindow(*this)) {
        // The rows are made while nobody looks, once: opening the panel then only shows them.
        if (!makeScheduled_) {
            makeScheduled_ = true;
            QTimer::singleShot(0, this, [this] {
                makeScheduled_ = false;
                if (!isVisible() && !rowsMade_ && showsWithWindow(*this)) {
                    refresh();
                }
            });
        }
        return;
    }
    pendingRefresh_.schedule(this, [this] { refresh(); });
}

void ServerList::setQuery(const QString& query) {
    if (query == query_) {
        return;
    }
    query_ = query;
    refresh();
}

void ServerList::setHighlighted(const std::optional<DetailTarget>& target) {
    if (target == highlighted_) {
        return;
    }
    highlighted_ = target;
    refresh();
}

RowButton* ServerList::rowOf(const QUuid& project, std::int64_t server) {
    auto found = byProject_.find(project);
    if (found == byProject_.end()) {
        return nullptr;
    }
    if (RowButton* row = found->second->rowOf(server); row != nullptr || unmade_ == 0) {
        return row;
    }
    // Asked for before its slice came: made now, with the rows before it.
    refresh(0, std::pair(project, server));
    found = byProject_.find(project);
    return found == byProject_.end() ? nullptr : found->second->rowOf(server);
}

void ServerList::toggle(const QUuid& project) {
    if (model_ == nullptr) {
        Q_EMIT toggleRequested(project);
        return;
    }
    std::set<QUuid> collapsed = model_->collapsed();
    if (collapsed.erase(project) == 0) {
        collapsed.insert(project);
    }
    model_->setCollapsed(std::move(collapsed));
    // The change shows at once, not a turn of the event loop later.
    refresh();
}

QSize ServerList::sizeHint() const {
    int height = order_.empty() ? 0 : topSpace;
    for (ProjectSection* section : order_) {
        height += section->sizeHint().height();
    }
    return QSize(320, height);
}

QSize ServerList::minimumSizeHint() const {
    return QSize(0, sizeHint().height());
}

void ServerList::relayout() {
    int y = order_.empty() ? 0 : topSpace;
    for (ProjectSection* section : order_) {
        const int h = section->sizeHint().height();
        section->setGeometry(0, y, width(), h);
        y += h;
    }
    reach();
}

void ServerList::reach() {
    QWidget* view = watch_.view();
    if (view == nullptr) {
        // In no scroll area, all of it shows.
        for (ProjectSection* section : order_) {
            section->setReach(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
        }
        return;
    }
    // The part of the list in the scroll area's view. Only the view clips it: the window and the
    // page around the scroll area take the view's height after it (a panel fitted to its content
    // grows a moment later), and the list does not follow their sizes.
    QRect shown = rect().intersected(QRect(mapFrom(view, QPoint(0, 0)), view->size()));
    // Out of view altogether (or the area not yet given its height): its top is what comes first.
    if (shown.isEmpty()) {
        shown = QRect(0, 0, width(), 0);
    }
    const int margin = std::max(shown.height(), reachMargin);
    for (ProjectSection* section : order_) {
        section->setReach(shown.top() - margin - section->y(),
                          shown.bottom() + margin - section->y());
    }
}

bool ServerList::event(QEvent* event) {
    // Polished before its first showing (a panel prepared unseen): the rows far from the view
    // wait hidden from the start, and the showing costs only the rows near it.
    if (event->type() == QEvent::Polish) {
        reach();
    }
    if (event->type() == QEvent::LayoutRequest) {
        relayout();
        updateGeometry();
        Q_EMIT contentChanged();
    }
    return QWidget::event(event);
}

void ServerList::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout();
}

void ServerList::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    reach();
}

}  // namespace corvane
