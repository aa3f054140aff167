#include "corvane/detail/ChartBlock.h"

#include <QHBoxLayout>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "corvane/kit/SymbolView.h"
#include "corvane/kit/ThemedLabel.h"

namespace corvane {

ChartBlock::ChartBlock(const QString& title, const std::optional<QString>& detail, int plotHeight,
                       QWidget* parent)
    : QWidget(parent) {
    setObjectName(title);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(5);
    symbol_ = new SymbolView(
        symbolFor(title), 12, [] { return Theme::secondary(); }, this);
    symbol_->setObjectName(QStringLiteral("chartSymbol"));
    symbol_->setFixedWidth(14);
    header->addWidget(symbol_, 0, Qt::AlignVCenter);
    title_ = new ThemedLabel(title, ThemeColor::text, Theme::font(12), this);
    title_->setObjectName(QStringLiteral("chartTitle"));
    header->addWidget(title_, 0, Qt::AlignVCenter);
    if (detail) {
        auto* detailLabel = new ThemedLabel(*detail, ThemeColor::secondary, Theme::font(12), this);
        detailLabel->setObjectName(QStringLiteral("chartDetail"));
        header->addWidget(detailLabel, 0, Qt::AlignVCenter);
    }
    header->addStretch(1);
    value_ = new ThemedLabel(QString(), ThemeColor::text, Theme::font(12, QFont::DemiBold), this);
    value_->setObjectName(QStringLiteral("chartValue"));
    // A long hover line ends in "…" inside the chart's width rather than widening the page.
    value_->setElideMode(Qt::ElideRight);
    value_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    value_->hide();
    header->addWidget(value_, 0, Qt::AlignVCenter);
    column->addLayout(header);

    auto* areaBox = new QWidget(this);
    areaBox->setObjectName(QStringLiteral("plotArea"));
    areaBox->setFixedHeight(plotHeight);
    area_ = new QStackedLayout(areaBox);
    area_->setContentsMargins(0, 0, 0, 0);
    placeholder_ = new ThemedLabel(QString(), ThemeColor::secondary, Theme::font(11), areaBox);
    placeholder_->setObjectName(QStringLiteral("chartPlaceholder"));
    placeholder_->setAlignment(Qt::AlignCenter);
    area_->addWidget(placeholder_);
    column->addWidget(areaBox);
}

QString ChartBlock::symbolFor(const QString& title) {
    if (title == QLatin1String("CPU")) {
        return QStringLiteral("cpu");
    }
    if (title == QLatin1String("Memory")) {
        return QStringLiteral("memorychip");
    }
    if (title == QLatin1String("Disk IOPS")) {
        return QStringLiteral("internaldrive");
    }
    if (title == QLatin1String("Network")) {
        return QStringLiteral("network");
    }
    return QStringLiteral("chart.xyaxis.line");
}

void ChartBlock::setPlot(QWidget* plot) {
    if (plot_) {
        area_->removeWidget(plot_);
        delete plot_;
    }
    plot_ = plot;
    if (plot_) {
        area_->addWidget(plot_);
    }
    setEmpty(empty_, placeholder_->text());
}

void ChartBlock::setEmpty(bool empty, const QString& placeholder) {
    empty_ = empty;
    if (empty) {
        placeholder_->setText(placeholder);
    }
    area_->setCurrentWidget(empty || !plot_ ? static_cast<QWidget*>(placeholder_) : plot_);
}

void ChartBlock::setValue(const std::optional<QString>& value, ThemeColor colour) {
    value_->setColour(colour);
    value_->setText(value.value_or(QString()));
    value_->setVisible(value.has_value());
}

QString ChartBlock::title() const {
    return title_->text();
}

}  // namespace corvane
