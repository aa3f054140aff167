/*
 * Builds the top of the costs page and fills it from one summary. `setSummary` formats the money
 * once, then passes the same strings to the figures and to the bar's accessible name, and the raw
 * summary to `CostsBarLayout::of`. The constructor creates each child before it calls `restyle()`,
 * which colours three of them. A click on the budget button leaves as `setBudgetClicked`.
 */
#include "corvane/shell/costs/CostsHeader.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "corvane/kit/RowButtonStyle.h"
#include "corvane/kit/Theme.h"
#include "corvane/kit/access/DeclaredAccessibility.h"
#include "corvane/kit/access/KeyboardStop.h"
#include "corvane/shell/costs/CostsBar.h"
#include "corvane/shell/costs/CostsFigures.h"
#include "corvane/shell/costs/CostsText.h"

namespace corvane {

namespace {

// Scales the alpha the colour already has instead of replacing it, so a half-transparent colour at
// 0.35 ends at 0.175.
QColor costsLegendAlpha(QColor color, qreal alpha) {
    color.setAlphaF(static_cast<float>(color.alphaF() * alpha));
    return color;
}

QLabel* costsHeaderLabel(QWidget* parent, const QFont& font) {
    auto* label = new QLabel(parent);
    // Qt would otherwise guess the format and could read a text with tags as markup.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    return label;
}

// A coloured dot and its label, 4 apart. An image of a colour named by its label, reached where
// it shows and not read with the page's lines: the bar says each amount with the same word.
class CostsLegend final : public QWidget {
public:
    CostsLegend(const QString& label, qreal alpha, QWidget* parent)
        : QWidget(parent), label_(label), alpha_(alpha) {
        // Kept as the widget's own font, so `sizeHint` and `paintEvent` measure and draw with the
        // same one.
        setFont(Theme::font(11));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        declaredaccess::setRole(this, QAccessible::Graphic);
        setAccessibleName(label);
    }
    QSize sizeHint() const override {
        QFontMetricsF metrics(font());
        // A dot 7 wide, the gap of 4 and the text, rounded up so that the last letter is not cut:
        // a text of 30.2 gives 42. The height never falls below the dot's.
        return QSize(static_cast<int>(std::ceil(7 + 4 + metrics.horizontalAdvance(label_))),
                     static_cast<int>(std::ceil(std::max<qreal>(7, metrics.height()))));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(costsLegendAlpha(Theme::accent(AccentUse::mark), alpha_));
        // Centred on the height: in a row 15 high the dot starts at 4.
        painter.drawEllipse(QRectF(0, (height() - 7) / 2.0, 7, 7));
        painter.setPen(Theme::secondary());
        painter.setFont(font());
        // The text starts at 11, the dot's 7 plus the gap of 4, which must match the width in
        // `sizeHint`.
        painter.drawText(QRectF(11, 0, width() - 11, height()), Qt::AlignLeft | Qt::AlignVCenter,
                         label_);
    }

private:
    QString label_;
    qreal alpha_;
};

}  // namespace

CostsHeader::CostsHeader(QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 0);
    column->setSpacing(4);

    caption_ = costsHeaderLabel(this, Theme::font(12));
    caption_->setText(QStringLiteral("Month to date \u00B7 estimate"));
    column->addWidget(caption_);

    figures_ = new CostsFigures(this);
    figures_->setObjectName(QStringLiteral("costsFigures"));
    column->addWidget(figures_);

    // The bar sits 6 below the amounts: 4 of spacing and 2 more.
    column->addSpacing(2);
    bar_ = new CostsBar(this);
    // One element, heard by its summary; its parts stay out.
    declaredaccess::combineChildren(bar_);
    declaredaccess::setRole(bar_, QAccessible::Graphic);
    bar_->setObjectName(QStringLiteral("costsBar"));
    column->addWidget(bar_);

    legend_ = new QWidget(this);
    auto* legendRow = new QHBoxLayout(legend_);
    legendRow->setContentsMargins(0, 0, 0, 0);
    legendRow->setSpacing(8);
    // The opacities 1.0 and 0.35 are those `CostsBar` applies to the spend and the forecast;
    // change them together.
    legendRow->addWidget(new CostsLegend(QStringLiteral("Spent"), 1.0, legend_));
    legendRow->addWidget(new CostsLegend(QStringLiteral("Forecast"), 0.35, legend_));
    // Takes the free width, which keeps the legend at the left and the budget label or button at
    // the right edge.
    legendRow->addStretch(1);
    budget_ = costsHeaderLabel(legend_, Theme::font(11));
    budget_->setObjectName(QStringLiteral("budgetLabel"));
    legendRow->addWidget(budget_);
    setBudget_ = new QPushButton(QStringLiteral("Set a budget"), legend_);
    setBudget_->setObjectName(QStringLiteral("setBudgetButton"));
    setBudget_->setFlat(true);
    setBudget_->setFont(Theme::font(11));
    setBudget_->setCursor(Qt::PointingHandCursor);
    makeKeyboardStop(setBudget_, 4);
    setBudget_->setStyleSheet(
        QStringLiteral("QPushButton { border: none; padding: 0; outline: none; }"));
    connect(setBudget_, &QPushButton::clicked, this, &CostsHeader::setBudgetClicked);
    legendRow->addWidget(setBudget_);
    column->addWidget(legend_);
    // Comes last because it reaches for the caption, the budget label and the button, which must
    // exist by then.
    restyle();
}

void CostsHeader::setSummary(const CostsSummary& summary, bool canSetBudget) {
    QString amount = coststext::money(summary.monthToDate, summary.currency);
    QString forecast = coststext::money(summary.forecast, summary.currency);
    // The arrow is left out here, as `CostsFigures` adds it when drawing.
    figures_->setTexts(amount, forecast + QStringLiteral(" by ") + coststext::lastDay(summary),
                       summary.isOverBudget());
    bar_->setBarLayout(CostsBarLayout::of(summary));
    bar_->setAccessibleName(QStringLiteral("Spent ") + amount + QStringLiteral(", forecast ") +
                            forecast);
    std::optional<fernhold::Decimal> budget = summary.activeBudget();
    if (budget) {
        budget_->setText(QStringLiteral("Budget ") + coststext::money(*budget, summary.currency));
    }
    // At most one of the two shows: the label with a budget, the button without one if the page
    // allows it, and otherwise neither. The label keeps its old text while hidden, which is
    // harmless since a new budget sets the text before it shows.
    budget_->setVisible(budget.has_value());
    setBudget_->setVisible(!budget && canSetBudget);
}

// These widgets hold the colour they were given, so it has to be set again after a theme change;
// the legend asks the theme each time it paints.
void CostsHeader::restyle() {
    rowpaint::setLabelColor(caption_, Theme::secondary());
    rowpaint::setLabelColor(budget_, Theme::secondary());
    rowpaint::setLabelColor(setBudget_, Theme::accent());
    update();
}

}  // namespace corvane
