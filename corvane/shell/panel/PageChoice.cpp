/*
 * Decides which page the panel should show, the key that identifies it and the name it goes by.
 * wanted() reads the model and the state anew at each call, resolves the detail target against the
 * projects and servers there are now, and lets choosePage() pick. name() then words a page already
 * chosen, looking up the target again.
 */
#include "corvane/shell/panel/PageChoice.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "corvane/core/AppSettings.h"
#include "corvane/shell/panel/PanelModel.h"

namespace corvane {

namespace {

/// Which page the panel shows, by the first rule that applies (see `PanelPage`).
PanelPage choosePage(bool locked, bool hasProjects, bool adding, bool detailResolves) {
    if (locked) {
        return PanelPage::lock;
    }
    // Adding goes before an open detail, and without projects there is nothing else to show,
    // whatever the state asks for.
    if (!hasProjects || adding) {
        return PanelPage::onboarding;
    }
    if (detailResolves) {
        return PanelPage::detail;
    }
    return PanelPage::list;
}

}  // namespace

// The word for the agent flag also parts the server number from the container: server 1 with
// container "2x" ends in "1false2x", server 12 with "x" in "12falsex". A missing container adds
// nothing.
QString pageKey(const PanelState& state) {
    if (state.detail) {
        const DetailTarget& d = *state.detail;
        return QStringLiteral("server") + QString::fromStdString(uuidText(d.project)) +
               QString::number(d.server) +
               (d.agent ? QStringLiteral("true") : QStringLiteral("false")) +
               d.container.value_or(QString());
    }
    if (state.adding) {
        return QStringLiteral("add");
    }
    return QString::fromUtf8(rawValue(state.tab));
}

PageChoice::PageChoice(const PanelModel& model, const PanelState& state)
    : model_(model), state_(state) {}

// Empty when there is no target, or when its project or server is no longer in the model; wanted()
// then falls back to the list. The server is looked for only within the target's own project.
std::optional<ResolvedServer> PageChoice::resolve() const {
    if (!state_.detail) {
        return std::nullopt;
    }
    // Held in a local so that both ends of the search and the project found belong to one list.
    const std::vector<Project> projects = model_.projects();
    auto project = std::find_if(projects.begin(), projects.end(), [this](const Project& p) {
        return p.id == state_.detail->project;
    });
    if (project == projects.end()) {
        return std::nullopt;
    }
    for (fernhold::Server& server : model_.servers(project->id)) {
        if (server.id == state_.detail->server) {
            return ResolvedServer{*project, std::move(server)};
        }
    }
    return std::nullopt;
}

ShownPage PageChoice::wanted() const {
    ShownPage shown;
    shown.page = choosePage(model_.locked(), !model_.projects().empty(), state_.adding,
                            resolve().has_value());
    switch (shown.page) {
        case PanelPage::lock:
            shown.key = QStringLiteral("lock");  // a route behind the lock changes nothing shown
            break;
        case PanelPage::onboarding:
            // The same key whether the user is adding or has no projects yet, so passing between
            // the two is no change of page.
            shown.key = QStringLiteral("add");
            break;
        case PanelPage::detail:
            shown.key = pageKey(state_);
            break;
        case PanelPage::list: {
            const AppSettings settings = model_.settings();
            // With costs switched off in the settings, the costs tab shows the servers instead,
            // though its key remains the costs tab's.
            shown.costs = settings.showsCosts && state_.tab == PanelTab::costs;
            shown.compact = settings.compactList;
            // A detail target that does not resolve leaves the list in place, whatever its key.
            shown.key = QString::fromUtf8(rawValue(state_.tab));
            break;
        }
    }
    return shown;
}

QString PageChoice::name(const std::optional<ShownPage>& shown) const {
    if (!shown) {
        return {};
    }
    switch (shown->page) {
        case PanelPage::lock:
        case PanelPage::onboarding:
            return {};
        case PanelPage::detail: {
            const std::optional<ResolvedServer> resolved = resolve();
            // The page shown may be older than the state: its target can have been cleared or its
            // server removed since.
            if (!resolved || !state_.detail) {
                return {};
            }
            const QString server = QString::fromStdString(resolved->server.name);
            // The agent goes before the container: with the flag set, a container in the target is
            // not named.
            if (state_.detail->agent) {
                return QStringLiteral("Corvane agent for ") + server;
            }
            return state_.detail->container.value_or(server);
        }
        case PanelPage::list:
            break;
    }
    // An empty scope reads "All Projects" too, just as one of two or more does.
    const std::vector<Project> scope = model_.scope();
    QString projects = scope.size() == 1 ? QString::fromStdString(scope.front().name)
                                         : QStringLiteral("All Projects");
    // The costs drilled into one project of those in view.
    if (shown->costs && state_.costProject && scope.size() >= 2) {
        // A drilled project outside the scope matches nothing and leaves "All Projects". With A
        // and B in view and B drilled into, the name is "Costs of B".
        for (const Project& project : scope) {
            if (project.id == *state_.costProject) {
                projects = QString::fromStdString(project.name);
            }
        }
    }
    return (shown->costs ? QStringLiteral("Costs of ") : QStringLiteral("Servers of ")) + projects;
}

}  // namespace corvane
