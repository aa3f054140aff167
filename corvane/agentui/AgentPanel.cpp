/*
 * Connects a panel's refresh to its model's changes, then runs it once so the panel starts out
 * filled.
 */
#include "corvane/agentui/AgentPanel.h"

#include "corvane/agentui/AgentPanelModel.h"
#include "corvane/kit/PendingRefresh.h"

namespace corvane::agentpanel {

void follow(QWidget* panel, AgentPanelModel& model, std::function<void()> refresh) {
    refreshWhileShown(panel, &model, &AgentPanelModel::changed, refresh);
    refresh();
}

}  // namespace corvane::agentpanel
