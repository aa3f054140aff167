#pragma once

#include <QWidget>

#include "corvane/agentui/AgentPanel.h"
#include "corvane/kit/Card.h"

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
    AgentInvitation(AgentPanelModel& model, agentpanel::Inputs inputs, QWidget* parent = nullptr);

private:
    void refresh();

    AgentPanelModel& model_;
    agentpanel::Inputs inputs_;
    QLabel* heading_;
    QLabel* description_;
    QPushButton* button_;
};

}  // namespace corvane
