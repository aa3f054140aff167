#pragma once

#include <QWidget>

#include "corvane/shell/costs/CostsSummary.h"

class QLabel;
class QPushButton;

namespace corvane {

class CostsBar;
class CostsFigures;

/// The header of a page with figures: caption, amounts, bar and legend with the budget. Object
/// names: "costsFigures", "costsBar", "budgetLabel" ("Budget " and the amount; hidden without a
/// budget above zero) and "setBudgetButton" (shown without a budget where the page may offer it).
class CostsHeader final : public QWidget {
    Q_OBJECT

public:
    explicit CostsHeader(QWidget* parent = nullptr);
    void setSummary(const CostsSummary& summary, bool canSetBudget);
    void restyle();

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
