#pragma once

#include <cstdint>
#include <optional>
#include <variant>

#include <QString>
#include <QUuid>

#include "corvane/core/DetailTarget.h"
#include "corvane/core/MetricRange.h"
#include "corvane/core/ServerTab.h"

namespace corvane {

/// A request from outside the panel that it show one page. Senders post it through the action
/// hub; the panel applies it and clears the hub's field, so the same route can be posted again.
struct PanelRoute {
    /// A server's page on its overview tab, with the charts at a range.
    struct Server {
        QUuid project;
        std::int64_t server = 0;
        MetricRange range = MetricRange::hour;
        friend bool operator==(const Server&, const Server&) = default;
    };
    /// A server's agent setup page.
    struct Agent {
        QUuid project;
        std::int64_t server = 0;
        friend bool operator==(const Agent&, const Agent&) = default;
    };
    /// A server's page on a tab.
    struct ServerTab {
        QUuid project;
        std::int64_t server = 0;
        corvane::ServerTab tab = corvane::ServerTab::overview;
        friend bool operator==(const ServerTab&, const ServerTab&) = default;
    };
    /// The page of a Docker container on a server.
    struct Container {
        QUuid project;
        std::int64_t server = 0;
        QString name;
        friend bool operator==(const Container&, const Container&) = default;
    };
    /// The list page on its servers tab.
    struct Servers {
        friend bool operator==(const Servers&, const Servers&) = default;
    };
    /// The list page on its costs tab.
    struct Costs {
        friend bool operator==(const Costs&, const Costs&) = default;
    };
    /// The sheet that adds a project.
    struct AddProject {
        friend bool operator==(const AddProject&, const AddProject&) = default;
    };

    std::variant<Server, Agent, ServerTab, Container, Servers, Costs, AddProject> route;

    friend bool operator==(const PanelRoute&, const PanelRoute&) = default;
};

/// The panel's page state that a route sets.
struct PanelPageState {
    std::optional<DetailTarget> detail;
    PanelTab tab = PanelTab::servers;
    /// The add-project sheet is showing.
    bool adding = false;

    friend bool operator==(const PanelPageState&, const PanelPageState&) = default;
};

/// The page state after applying a route. A costs route opens the servers tab instead while the
/// settings hide costs; an add-project route leaves the detail page and tab as they were.
PanelPageState apply(const PanelRoute& route, PanelPageState state, bool showsCosts);

}  // namespace corvane
