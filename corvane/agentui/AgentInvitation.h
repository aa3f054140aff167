#pragma once

#include <QWidget>

#include <functional>

#include "corvane/core/Project.h"
#include "corvane/kit/Card.h"
#include "fernhold/models/Server.h"

class QLabel;
class QPushButton;

namespace corvane {

class AgentPanelModel;

/// The card under "Inside the server" of a server without a paired agent: what the agent adds
/// and a button to the setup page, "Set up agent" while the server has no link, "Continue
/// setup" (and where the agent is awaited) while its link waits for pairing. Follows the
/// model's `changed`; changes nothing itself. Its parts by object name: "agentInvitationHeading",
/// "agentInvitationText", "agentInvitationButton".
class AgentInvitation final : public Card {
    Q_OBJECT

public:
    struct Inputs {
        fernhold::Server server;
        Project project;
        /// The server's agent setup page.
        std::function<void()> openSetup;
    };

    AgentInvitation(AgentPanelModel& model, Inputs inputs, QWidget* parent = nullptr);

    void refresh();

private:
    AgentPanelModel& model_;
    Inputs inputs_;
    QLabel* heading_;
    QLabel* description_;
    QPushButton* button_;
};

}  // namespace corvane
