#pragma once

#include <QWidget>

#include "corvane/shell/costs/CostsSummary.h"

class QLabel;
class QPushButton;

namespace corvane {

class CostsBar;
class CostsFigures;

/// The header of a page with figures: caption, amounts, bar and legend with the budget.
class CostsHeader final : public QWidget {
    Q_OBJECT

public:
    explicit CostsHeader(QWidget* parent = nullptr);
    void setSummary(const CostsSummary& summary, bool canSetBudget);
    void restyle();

    CostsFigures* figures() const { return figures_; }
    CostsBar* bar() const { return bar_; }
    /// "Budget " and the amount; hidden without a budget above zero.
    QLabel* budgetLabel() const { return budget_; }
    /// Shown without a budget where the page may offer it.
    QPushButton* setBudgetButton() const { return setBudget_; }

Q_SIGNALS:
    void setBudgetClicked();

private:
    QLabel* caption_;
    CostsFigures* figures_;
    CostsBar* bar_;
    QWidget* legend_;
    QLabel* budget_;
    QPushButton* setBudget_;
};

}  // namespace corvane
