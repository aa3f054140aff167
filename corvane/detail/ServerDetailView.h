#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

#include "corvane/core/MetricRange.h"
#include "corvane/core/Project.h"
#include "corvane/core/ServerTab.h"
#include "fernhold/models/Server.h"

class QLabel;
class QVBoxLayout;

namespace corvane {

class DetailStatusDot;

class AgentPanelModel;
class AgentSystemCard;
class AppActions;
class BackButton;
class DockerPanelModel;
class SegmentedControl;
class ServerPageModel;
class ServerPageState;
class UptimeCard;

/// The page of one cloud server inside the panel. From the top: the header (back square, status
/// dot, name, environment menu, the one-line summary, the power menu), the quick actions, the
/// power box, the tab picker and the selected tab:
/// - Overview: the agent overview (paired agent), "Activity" with the range picker, the note on
///   a server younger than the range, the charts, the uptime card, and for a server without a
///   paired agent "Inside the server" with the agent invitation;
/// - Docker: the Docker panel, while the agent reports a Docker section;
/// - Details: "Server" with the fact grid, "Disks" with the disk list, and the agent's system
///   card (paired agent).
///
/// The page's state and loads live in `state()`; the page follows its model (the project's
/// poller, the agent, the uptime records, the settings) itself and updates in place. The back
/// square, Ctrl+[ and Escape call `back`. Each piece sits in a box of its own named after it
/// (objectName), at its place in the stack, so that it shows and hides as one. The parts by object
/// name:
/// - the frame: "header" with "backButton" ("Back to servers"), "statusDot", "serverName",
///   "hardwareLine", "environmentMenu" (the badge and picker beside the name) and "powerMenu"
///   (the trailing square, read-and-write projects only); "quickActions"; "powerControls" (the
///   power box, shown by `updatePowerBox()`'s rule); "tabPicker"; the tabs "overviewTab",
///   "dockerTab" and "detailsTab", of which only the selected one shows;
/// - Overview: "agentOverview" (paired agent), "rangePicker", "newerThanRangeNote" (hidden while
///   it has no text), "charts", "uptimeCard", "insideCaption" and "agentInvitation" (no paired
///   agent);
/// - Docker: "dockerPanel", while the snapshot has a Docker section;
/// - Details: "facts", "disks", and "agentSystemCard" (paired agent).
class ServerDetailView final : public QWidget {
    Q_OBJECT

public:
    /// What the panel builds the page from.
    struct Inputs {
        Project project;
        /// The server as the panel found it in the poller's data.
        fernhold::Server server;
        /// The chart range the page starts with.
        MetricRange range = MetricRange::hour;
        /// The tab the page starts on.
        ServerTab tab = ServerTab::overview;
        /// Back to the server list.
        std::function<void()> back;
        /// The server's agent setup page.
        std::function<void()> openAgent;
        /// A Docker container's page.
        std::function<void(const QString& container)> openContainer;
        /// The remembered open state of the Docker tab's groups; without it the tab stays empty.
        DockerPanelModel* dockerGroups = nullptr;
        /// The chosen tab, kept by the panel.
        std::function<void(ServerTab tab)> setTab;
    };

    ServerDetailView(ServerPageModel& model, AppActions& actions, Inputs inputs,
                     QWidget* parent = nullptr);
    ~ServerDetailView() override;

    ServerPageState& state() const { return *state_; }

    /// Fills the agent overview, invitation and system card places with the panels, reading
    /// the server's agent through `agents` (which must outlive the page).
    void installAgentPanels(AgentPanelModel& agents);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    /// Selects a tab (the tab picker, the agent overview's Docker shortcut) and tells the panel.
    void showTab(ServerTab tab);
    QWidget* buildHeader();
    QWidget* buildOverview();
    QWidget* buildDocker();
    QWidget* buildDetails();

    /// Server name, dot and summary; the power box.
    void updateServer();
    /// The sections that depend on the agent: which tabs exist, paired or not.
    void updateAgent();
    void updateTabs();
    /// The power box shows for a read-and-write project while a question or an outcome is up, or
    /// while the server's status offers no action.
    void updatePowerBox();
    void updateUptime();

    Inputs inputs_;
    ServerPageState* state_;
    ServerTab tab_;

    QVBoxLayout* stack_ = nullptr;
    QWidget* header_ = nullptr;
    BackButton* back_ = nullptr;
    DetailStatusDot* dot_ = nullptr;
    QLabel* name_ = nullptr;
    QLabel* hardwareLine_ = nullptr;
    SegmentedControl* tabControl_ = nullptr;
    SegmentedControl* rangeControl_ = nullptr;
    UptimeCard* uptimeCard_ = nullptr;
    QWidget* overview_ = nullptr;
    QWidget* docker_ = nullptr;
    QWidget* details_ = nullptr;
    QWidget* insideCaption_ = nullptr;
    std::vector<ServerTab> tabs_;

    QWidget* environmentMenu_ = nullptr;
    QWidget* powerMenu_ = nullptr;
    QWidget* quickActions_ = nullptr;
    QWidget* powerControls_ = nullptr;
    QWidget* agentOverview_ = nullptr;
    QLabel* rangeNote_ = nullptr;
    QWidget* charts_ = nullptr;
    QWidget* agentInvitation_ = nullptr;
    QWidget* dockerPanel_ = nullptr;
    QWidget* facts_ = nullptr;
    QWidget* disks_ = nullptr;
    QWidget* agentSystemCard_ = nullptr;
    AgentSystemCard* systemCard_ = nullptr;
};

}  // namespace corvane
