#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

#include "corvane/agentui/AgentFigures.h"
#include "corvane/agentui/AgentPanel.h"
#include "corvane/kit/Card.h"

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace corvane {

class AgentNotice;
class AgentPanelModel;
class CompactLabelStyle;
class RollingLabel;
class UsageBar;

/// One tile of the overview's row: a small icon and title, the figure, an optional usage bar and
/// a detail line, on a rounded card. The figure rolls when it changes. Its parts by object name:
/// "agentTileLabel", "agentTileValue", "agentTileBar" (shown only while the tile has a
/// fraction) and "agentTileDetail".
class AgentTile final : public Card {
    Q_OBJECT

public:
    AgentTile(const QString& symbol, const QString& title, QWidget* parent = nullptr);

    /// Shows new figures in place; without a fraction the bar goes and the figure keeps the
    /// default text colour.
    void set(const QString& title, const QString& value, const QString& detail,
             std::optional<double> fraction);

    QString title() const;
    QString value() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void restyle();

    std::optional<double> fraction_;
    CompactLabelStyle* label_;
    RollingLabel* value_;
    QWidget* barBox_;
    UsageBar* bar_;
    QLabel* detail_;
};

/// The agent panel at the top of a paired server's overview: the agent's current problem, an
/// offer to update an old agent, the Memory, Disk and Up tiles and a notice for each thing that
/// needs attention inside the server; before the first reading a "Connecting" placeholder.
///
/// Follows the model's `changed` and updates in place: the tiles keep their widgets, a notice
/// stays while its place in the list says the same (so a copy confirmation is not lost). The
/// time is read at each update only. Changes nothing itself: "Help" calls `openSetup`, "Show"
/// calls `openDocker`. Its parts by object name: "agentProblemNotice" while there is a problem,
/// "agentUpdateNotice", "agentTiles" with "agentMemoryTile", "agentDiskTile" and "agentUpTile",
/// "agentIssues" whose layout holds the notices about the inside of the server in order, and
/// "agentConnecting".
class AgentOverview final : public QWidget {
    Q_OBJECT

public:
    /// `openDocker` shows the server page's Docker tab.
    AgentOverview(AgentPanelModel& model, agentpanel::Inputs inputs,
                  std::function<void()> openDocker, QWidget* parent = nullptr);

private:
    /// Reads the model again; called on every change.
    void refresh();
    void showProblem(const std::optional<QString>& text);
    void showIssues(const std::vector<AgentFigures::Issue>& issues);
    AgentNotice* makeIssue(const AgentFigures::Issue& issue);

    AgentPanelModel& model_;
    agentpanel::Inputs inputs_;
    std::function<void()> openDocker_;
    QVBoxLayout* column_;
    AgentNotice* problem_ = nullptr;
    QString problemText_;
    AgentNotice* update_;
    QWidget* tiles_;
    AgentTile* memory_;
    AgentTile* disk_;
    AgentTile* up_;
    QWidget* issueBox_;
    QVBoxLayout* issueColumn_;
    std::vector<AgentFigures::Issue> issues_;
    std::vector<AgentNotice*> issueNotices_;
    QWidget* connecting_;
};

}  // namespace corvane
