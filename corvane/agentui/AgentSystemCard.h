#pragma once

#include <QString>
#include <QWidget>

#include "corvane/agentui/AgentPanel.h"

class QLabel;
class QMenu;
class QPushButton;
class QToolButton;

namespace corvane {

class AgentPanelModel;
class UsageBar;

/// A row of the system card that shows how full something is: icon, title, "used of total" and
/// a usage bar; with a divider over its bottom edge when asked. Its parts by object name:
/// "agentUsageValue" and "agentUsageBar".
class AgentUsageRow final : public QWidget {
    Q_OBJECT

public:
    AgentUsageRow(const QString& symbol, const QString& title, bool divider,
                  QWidget* parent = nullptr);

    void set(double fraction, const QString& value);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString title() const { return title_; }
    QString title_;
    bool divider_;
    double fraction_ = 0;
    QLabel* value_;
    UsageBar* bar_;
};

/// A row of the system card with a fact: title on the left, the value on the right, shortened
/// in the middle when too long and selectable; with a divider when asked. Its part by object
/// name: "agentFactValue".
class AgentFactRow final : public QWidget {
    Q_OBJECT

public:
    AgentFactRow(const QString& title, bool divider, QWidget* parent = nullptr);

    void setValue(const QString& value);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString title() const { return title_; }
    QString title_;
    QString value_;
    bool divider_;
    QLabel* valueLabel_;
};

/// The SYSTEM section of a paired server's details: the header with the agent's version and
/// age and its menu (setup help, change key, pair again, remove), the inline question before
/// removing, and the card of memory, swap and operating system as the agent last read them.
///
/// Follows the model's `changed` and updates in place. Its only effects are `openSetup` and the
/// model's `pairAgain` and `remove`. Its parts by object name: "agentLine", "agentMenuButton" with
/// "agentMenu", "agentRemoveConfirmation" with "agentRemoveCancel" and "agentRemoveConfirm",
/// "agentUsageCard" with "agentMemoryRow", "agentSwapRow", "agentSystemRow", "agentKernelRow",
/// "agentBootRow" and "agentLoadRow".
class AgentSystemCard final : public QWidget {
    Q_OBJECT

public:
    AgentSystemCard(AgentPanelModel& model, agentpanel::Inputs inputs, QWidget* parent = nullptr);

    /// Escape: closes the removal question when it is up and shown, and says whether it did.
    bool cancelByKey();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();
    /// Puts up or closes the removal question.
    void setConfirmingRemove(bool confirming);
    QWidget* buildHeader();
    QWidget* buildConfirmation();
    QWidget* buildUsage();
    void openSetup();

    AgentPanelModel& model_;
    agentpanel::Inputs inputs_;
    bool confirmingRemove_ = false;
    QLabel* agentLine_ = nullptr;
    QToolButton* menuButton_ = nullptr;
    QMenu* menu_ = nullptr;
    QWidget* confirmation_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* remove_ = nullptr;
    QWidget* usage_ = nullptr;
    AgentUsageRow* memory_ = nullptr;
    AgentUsageRow* swap_ = nullptr;
    AgentFactRow* system_ = nullptr;
    AgentFactRow* kernel_ = nullptr;
    AgentFactRow* boot_ = nullptr;
    AgentFactRow* load_ = nullptr;
};

}  // namespace corvane
