#pragma once

#include <QString>
#include <QWidget>

#include <optional>

#include "corvane/kit/Theme.h"

class QLabel;
class QStackedLayout;

namespace corvane {

class SymbolView;
class ThemedLabel;
class ChartValueLabel;

/// The frame of one small chart: a header row (the title's symbol, the title, an optional
/// detail, and at the trailing end a value text in its colour) over a plot area of fixed height
/// that shows either the plot or a placeholder text.
class ChartBlock final : public QWidget {
    Q_OBJECT

public:
    /// `plotHeight`: the height of the plot area, the same with or without a plot.
    ChartBlock(const QString& title, const std::optional<QString>& detail, int plotHeight,
               QWidget* parent = nullptr);

    /// Puts the plot into the plot area; the block owns it.
    void setPlot(QWidget* plot);
    /// Shows the text in place of the plot, or the plot again.
    void setEmpty(bool empty, const QString& placeholder = QString());

    /// The header's value; none hides it. The value is never cut: the title and its detail give
    /// way to it, and a value too wide for the row even so shows the time (the part from its last
    /// " at ") on a line of its own.
    void setValue(const std::optional<QString>& value, ThemeColor colour = ThemeColor::text);

    // Its parts by object name: "chartSymbol", "chartTitle", "chartDetail", "chartValue",
    // "plotArea" and "chartPlaceholder".

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    /// The symbol shown beside a chart title: "cpu", "memorychip", "internaldrive", "network",
    /// and "chart.xyaxis.line" for any other title.
    static QString symbolFor(const QString& title);
    void fitValue();

    SymbolView* symbol_ = nullptr;
    ThemedLabel* title_ = nullptr;
    ThemedLabel* detail_ = nullptr;
    ChartValueLabel* value_ = nullptr;
    ThemedLabel* placeholder_ = nullptr;
    QStackedLayout* area_ = nullptr;
    QWidget* plot_ = nullptr;
    bool empty_ = true;
};

}  // namespace corvane
