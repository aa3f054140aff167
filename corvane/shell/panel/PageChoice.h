#pragma once

#include <QString>

#include <optional>

#include "corvane/core/Project.h"
#include "corvane/shell/panel/PanelState.h"
#include "fernhold/models/Server.h"

namespace corvane {

class PanelModel;

/// Which page the panel shows, by the first rule that applies: the lock page while locked,
/// onboarding without projects or while adding one, a detail page when its target resolves,
/// else the list page.
enum class PanelPage { lock, onboarding, detail, list };

/// The identity of the shown page: changing it builds the page area anew. "server" with the
/// target's project, server, agent flag and container; "add"; or the tab's raw value.
QString pageKey(const PanelState& state);

/// The page the panel shows, as one value: a different one builds the page area anew.
struct ShownPage {
    PanelPage page = PanelPage::list;
    QString key;
    /// The list shows the costs, not the servers.
    bool costs = false;
    bool compact = false;
    friend bool operator==(const ShownPage&, const ShownPage&) = default;
};

/// A detail page's target found in the model's data.
struct ResolvedServer {
    Project project;
    fernhold::Server server;
};

/// Chooses the panel's page from its model and navigation state, and names it: what a screen
/// reader hears of the pane that holds the keyboard as the page opens. Reads both anew on every
/// call.
class PageChoice final {
public:
    PageChoice(const PanelModel& model, const PanelState& state);

    /// The page the model and the state call for now.
    ShownPage wanted() const;
    /// The detail target's project and server; none without a target or when the model has
    /// neither.
    std::optional<ResolvedServer> resolve() const;
    /// The name of `shown`: the list by what it lists ("Servers of Shop", "Costs of All
    /// Projects"), a server's page by the server's name, a container's by the container's, the
    /// agent's page by what it sets up. Empty on the pages whose own field takes the keyboard
    /// (lock, onboarding), and before any page shows.
    QString name(const std::optional<ShownPage>& shown) const;

private:
    const PanelModel& model_;
    const PanelState& state_;
};

}  // namespace corvane
