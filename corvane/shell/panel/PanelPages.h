#pragma once

// What the panel is given to make its pages with, and what each page is given in turn.

#include <QString>
#include <QUuid>

#include <cstdint>
#include <functional>
#include <optional>

#include "corvane/core/DetailTarget.h"
#include "corvane/core/MetricRange.h"
#include "corvane/core/Project.h"
#include "corvane/core/ServerTab.h"
#include "fernhold/models/Server.h"

class QWidget;

namespace corvane {

/// What a detail page is built from: the resolved target and the actions that move the panel
/// between a server's pages. Each action does nothing once the panel has no detail target.
struct DetailPage {
    DetailTarget target;
    Project project;
    fernhold::Server server;
    /// The server page's starting chart range: the target's, else the last one chosen, else the
    /// settings' default.
    MetricRange range = MetricRange::hour;
    /// Server page: back to the list. Agent page: back to the server page. Container page: back
    /// to the server page on the tab it had.
    std::function<void()> back;
    std::function<void()> openAgent;
    std::function<void(const QString& container)> openContainer;
    /// The server page's tab changed; kept in the target without rebuilding the page.
    std::function<void(ServerTab tab)> setTab;
};

/// What the server list is built from.
struct ServerListInputs {
    QString query;
    std::optional<DetailTarget> highlighted;
    /// Opens a server's page.
    std::function<void(const QUuid& project, std::int64_t server)> open;
};

/// A server list as the panel holds it: the widget and how to tell it a new query and highlight.
struct ServerListPage {
    QWidget* widget = nullptr;
    std::function<void(const QString& query, const std::optional<DetailTarget>& highlighted)>
        update;
    /// The row of a server in the list, in its place whether it shows or waits hidden out of the
    /// view's reach (scrolled into view, it shows); null when the list shows no row of it.
    std::function<QWidget*(const QUuid& project, std::int64_t server)> rowOf;
};

/// What the costs page is built from.
struct CostsInputs {
    /// The project the page is drilled into.
    std::optional<QUuid> focus;
    /// The page drilled into a project or back out.
    std::function<void(std::optional<QUuid> focus)> setFocus;
    /// The user drilled into a project or back out, after `setFocus`: `rowLeft` is the row of the
    /// project left on the page of all projects (null drilling in); `hadKeyboard`: a control of
    /// the page held the keyboard and let it go, for the panel to place it.
    std::function<void(QWidget* rowLeft, bool hadKeyboard)> drilled;
    std::function<void()> openSettings;
    std::function<void(const QUuid& project, std::int64_t server)> openServer;
};

struct CostsPage {
    QWidget* widget = nullptr;
    /// The panel cleared or changed the drill-down.
    std::function<void(std::optional<QUuid> focus)> setFocus;
};

/// The pages the panel places, each made when it is shown. Every page's factory must be given
/// (the application gives them all); only the headline, the update check and quitting may be left
/// empty.
struct PanelPages {
    std::function<QWidget*()> lock;
    /// Onboarding; `done` receives whether a project was added.
    std::function<QWidget*(bool canCancel, std::function<void(bool added)> done)> onboarding;
    /// A detail page: the agent setup page, a container's page or the server page.
    std::function<QWidget*(const DetailPage& page)> detail;
    /// The fleet headline; `openAlert` opens the alert's server (none: back to the list).
    std::function<QWidget*(
        std::function<void(const QUuid& project, std::optional<std::int64_t> server)> openAlert)>
        headline;
    std::function<ServerListPage(const ServerListInputs& inputs)> serverList;
    std::function<CostsPage(const CostsInputs& inputs)> costs;
    /// Checks for updates at the user's request; empty when updates are off.
    std::function<void()> checkForUpdates;
    /// Ends the application (the footer's Quit).
    std::function<void()> quit;
};

}  // namespace corvane
