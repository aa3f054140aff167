#pragma once

#include <QRectF>
#include <QWidget>

#include <optional>

#include "corvane/shell/costs/CostsSummary.h"
#include "fernhold/support/Decimal.h"

namespace corvane {

/// Where the header's bar draws its parts, as fractions of its width.
struct CostsBarLayout {
    /// The larger of the budget (zero when none) and the forecast, times 1.08.
    fernhold::Decimal scale;
    double forecast = 0;
    double spent = 0;
    /// Centre of the budget mark; absent without a budget above zero.
    std::optional<double> budget;

    static CostsBarLayout of(const CostsSummary& summary);
};

/// The header's bar: a full track, the forecast in the accent colour at 0.35 opacity, the spend
/// in the full accent colour, and a mark at the budget.
class CostsBar final : public QWidget {
    Q_OBJECT

public:
    static constexpr int stripHeight = 16;
    static constexpr int barHeight = 8;

    explicit CostsBar(QWidget* parent = nullptr);
    void setBarLayout(const CostsBarLayout& layout);
    const CostsBarLayout& barLayout() const { return layout_; }

    /// The budget mark: 2 wide and the strip's height, centred on the budget's fraction.
    std::optional<QRectF> budgetRect() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF trackRect() const;
    QRectF spentRect() const;
    QRectF forecastRect() const;
    CostsBarLayout layout_;
};

}  // namespace corvane
