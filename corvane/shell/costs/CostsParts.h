#pragma once

#include <QColor>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <optional>

#include "corvane/shell/costs/CostSummary.h"
#include "corvane/kit/ListPlaceholders.h"
#include "fernhold/support/Decimal.h"

class QLabel;
class QPushButton;
class QShortcut;
class QToolButton;

namespace corvane {

/// The bar above a drilled-down project: a back button (also Ctrl+[ and Esc while the bar is
/// shown), the project's name and a line saying that all projects stay selected.
class BackBar final : public QWidget {
    Q_OBJECT

public:
    explicit BackBar(QWidget* parent = nullptr);

    void setProjectName(const QString& name);
    QString projectName() const;
    QToolButton* button() const { return button_; }
    void restyle();

Q_SIGNALS:
    /// The button, Ctrl+[ or Esc.
    void back();

private:
    QToolButton* button_;
    QLabel* name_;
    QLabel* note_;
};

/// Where the header's bar draws its parts, as fractions of its width.
struct CostBarLayout {
    /// The larger of the budget (zero when none) and the forecast, times 1.08.
    fernhold::Decimal scale;
    double forecast = 0;
    double spent = 0;
    /// Centre of the budget mark; absent without a budget above zero.
    std::optional<double> budget;

    static CostBarLayout of(const CostSummary& summary);
};

/// The header's bar: a full track, the forecast in the accent colour at 0.35 opacity, the spend
/// in the full accent colour, and a mark at the budget.
class CostBar final : public QWidget {
    Q_OBJECT

public:
    static constexpr int stripHeight = 16;
    static constexpr int barHeight = 8;

    explicit CostBar(QWidget* parent = nullptr);
    void setBarLayout(const CostBarLayout& layout);
    const CostBarLayout& barLayout() const { return layout_; }

    QRectF trackRect() const;
    QRectF forecastRect() const;
    QRectF spentRect() const;
    /// The budget mark: 2 wide and the strip's height, centred on the budget's fraction.
    std::optional<QRectF> budgetRect() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CostBarLayout layout_;
};

/// The month-to-date amount in large type with the forecast beside it on the same baseline.
class CostFigures final : public QWidget {
    Q_OBJECT

public:
    explicit CostFigures(QWidget* parent = nullptr);
    void setTexts(const QString& amount, const QString& forecast, bool overBudget);
    QString amount() const { return amount_; }
    QString forecast() const { return forecast_; }
    bool isOverBudget() const { return overBudget_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString amount_;
    QString forecast_;
    bool overBudget_ = false;
};

/// The header of a page with figures: caption, amounts, bar and legend with the budget.
class CostsHeader final : public QWidget {
    Q_OBJECT

public:
    explicit CostsHeader(QWidget* parent = nullptr);
    void setSummary(const CostSummary& summary, bool canSetBudget);
    void restyle();

    CostFigures* figures() const { return figures_; }
    CostBar* bar() const { return bar_; }
    /// "Budget " and the amount; hidden without a budget above zero.
    QLabel* budgetLabel() const { return budget_; }
    /// Shown without a budget where the page may offer it.
    QPushButton* setBudgetButton() const { return setBudget_; }

Q_SIGNALS:
    void setBudgetClicked();

private:
    QLabel* caption_;
    CostFigures* figures_;
    CostBar* bar_;
    QWidget* legend_;
    QLabel* budget_;
    QPushButton* setBudget_;
};

/// The note on resources billed while idle: a moon symbol and the rich text on an info-tinted
/// rounded card.
class IdleNote final : public QWidget {
    Q_OBJECT

public:
    explicit IdleNote(QWidget* parent = nullptr);
    void setText(const QString& richText);
    QLabel* label() const { return label_; }
    void restyle();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* symbol_;
    QLabel* label_;
};

/// The loading skeleton of the costs page; pulses between full and half opacity while shown
/// and animations are on.
class CostsPlaceholder final : public PulsingPlaceholder {
    Q_OBJECT

public:
    explicit CostsPlaceholder(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace corvane
