/*
 * Turns a route into the panel's next page state: it takes the current state by value, changes the
 * fields the route concerns and returns the result. The branch is picked at compile time from the
 * route's type, so a new route type without a branch still compiles, but only closes the sheet.
 */
#include "corvane/core/PanelRoute.h"

#include <type_traits>

namespace corvane {

PanelPageState apply(const PanelRoute& route, PanelPageState state, bool showsCosts) {
    std::visit(
        [&](const auto& r) {
            using Route = std::decay_t<decltype(r)>;
            if constexpr (std::is_same_v<Route, PanelRoute::AddProject>) {
                state.adding = true;
                return;
            } else {
                // The other routes close the add-project sheet, which would otherwise stay flagged
                // as showing along with the requested page.
                state.adding = false;
            }
            if constexpr (std::is_same_v<Route, PanelRoute::Server>) {
                // The routes to a detail page leave state.tab alone, so the list's earlier tab is
                // kept.
                state.detail = DetailTarget{r.project,           r.server,    r.range, false,
                                            ServerTab::overview, std::nullopt};
            } else if constexpr (std::is_same_v<Route, PanelRoute::Agent>) {
                state.detail = DetailTarget{r.project,           r.server,    std::nullopt, true,
                                            ServerTab::overview, std::nullopt};
            } else if constexpr (std::is_same_v<Route, PanelRoute::ServerTab>) {
                state.detail =
                    DetailTarget{r.project, r.server, std::nullopt, false, r.tab, std::nullopt};
            } else if constexpr (std::is_same_v<Route, PanelRoute::Container>) {
                state.detail = DetailTarget{r.project, r.server,          std::nullopt,
                                            false,     ServerTab::docker, r.name};
            } else if constexpr (std::is_same_v<Route, PanelRoute::Servers>) {
                // Setting the tab alone would leave an open detail page in the state.
                state.detail.reset();
                state.tab = PanelTab::servers;
            } else if constexpr (std::is_same_v<Route, PanelRoute::Costs>) {
                state.detail.reset();
                state.tab = showsCosts ? PanelTab::costs : PanelTab::servers;
            }
        },
        route.route);
    return state;
}

}  // namespace corvane
