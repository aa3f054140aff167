#pragma once

#include <QWidget>

#include <functional>

#include "corvane/core/Project.h"
#include "fernhold/models/Server.h"

namespace corvane {

class AgentPanelModel;

/// What the agent panels of a server page (overview, invitation, system card) share.
namespace agentpanel {

/// What the page hands each panel: the server and its project, which name the agent the panel
/// reads in the model, and the way to the server's agent setup page.
struct Inputs {
    fernhold::Server server;
    Project project;
    /// The server's agent setup page.
    std::function<void()> openSetup;
};

/// Has `panel` read `model` now and again on each change while it is on screen (once on showing
/// after changes while it was hidden). `panel` owns the connection.
void follow(QWidget* panel, AgentPanelModel& model, std::function<void()> refresh);

}  // namespace agentpanel

}  // namespace corvane
