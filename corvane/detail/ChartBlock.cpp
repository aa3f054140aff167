#include "corvane/detail/ChartBlock.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QStackedLayout>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "corvane/kit/SymbolView.h"
#include "corvane/kit/ThemedLabel.h"
#include "corvane/kit/access/FigureAccessibility.h"

namespace corvane {

/// The header's value: one line, or the time on a second line when the row is too narrow for
/// the whole text; text() is always the whole text.
class ChartValueLabel final : public ThemedLabel {
public:
    using ThemedLabel::ThemedLabel;

    /// The text drawn on two lines: up to its last " at ", then from "at" on. None when the
    /// text has no time to put on a line of its own.
    std::optional<std::pair<QString, QString>> lines() const {
        const QString whole = text();
        const qsizetype at = whole.lastIndexOf(QLatin1String(" at "));
        if (at <= 0) {
            return std::nullopt;
        }
        return std::pair{whole.left(at), whole.mid(at + 1)};
    }

    int oneLineWidth() const { return fontMetrics().horizontalAdvance(text()) + 1; }

    void setTwoLines(bool two) {
        two = two && lines().has_value();
        if (two != two_) {
            two_ = two;
            updateGeometry();
            update();
        }
    }

    QSize sizeHint() const override {
        if (!two_) {
            return {oneLineWidth(), ThemedLabel::sizeHint().height()};
        }
        const auto [value, time] = *lines();
        const QFontMetrics metrics = fontMetrics();
        return {std::max(metrics.horizontalAdvance(value), metrics.horizontalAdvance(time)) + 1,
                metrics.height() * 2};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override {
        if (!two_) {
            ThemedLabel::paintEvent(event);
            return;
        }
        const auto [value, time] = *lines();
        QPainter painter(this);
        const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), alignment());
        QRect line = contentsRect();
        line.setHeight(line.height() / 2);
        style()->drawItemText(&painter, line, static_cast<int>(align), palette(), isEnabled(),
                              value, foregroundRole());
        line.translate(0, line.height());
        style()->drawItemText(&painter, line, static_cast<int>(align), palette(), isEnabled(), time,
                              foregroundRole());
    }

private:
    bool two_ = false;
};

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
    // The value comes first: the detail shows only when it fits whole beside it, and the title
    // shortens only when the value leaves too little even for it.
    title_ = new ThemedLabel(title, ThemeColor::text, Theme::font(12), this);
    title_->setObjectName(QStringLiteral("chartTitle"));
    title_->setElideMode(Qt::ElideRight);
    header->addWidget(title_, 0, Qt::AlignVCenter);
    if (detail) {
        detail_ = new ThemedLabel(*detail, ThemeColor::secondary, Theme::font(12), this);
        detail_->setObjectName(QStringLiteral("chartDetail"));
        header->addWidget(detail_, 0, Qt::AlignVCenter);
    }
    header->addStretch(1);
    value_ =
        new ChartValueLabel(QString(), ThemeColor::text, Theme::font(12, QFont::DemiBold), this);
    value_->setObjectName(QStringLiteral("chartValue"));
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
    // Heard as one line: the title, the detail and the value as the header shows them, or the
    // placeholder in place of the plot.
    figureaccess::exportFigure(this);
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
    figureaccess::update(this);
}

void ChartBlock::setEmpty(bool empty, const QString& placeholder) {
    empty_ = empty;
    if (empty) {
        placeholder_->setText(placeholder);
    }
    area_->setCurrentWidget(empty || !plot_ ? static_cast<QWidget*>(placeholder_) : plot_);
    figureaccess::update(this);
}

void ChartBlock::setValue(const std::optional<QString>& value, ThemeColor colour) {
    value_->setColour(colour);
    value_->setText(value.value_or(QString()));
    value_->setVisible(value.has_value());
    fitValue();
    figureaccess::update(this);
}

void ChartBlock::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitValue();
    figureaccess::update(this);
}

void ChartBlock::fitValue() {
    // The row: the symbol, the title, the detail, a stretch and the value, with the layout's
    // spacing between the parts that show (a stretch takes none).
    const int spacing = layout()->itemAt(0)->layout()->spacing();
    const int width = contentsRect().width();
    const int value = value_->isHidden() ? 0 : value_->oneLineWidth() + spacing;
    const int beside = symbol_->width() + spacing;
    value_->setTwoLines(beside + value > width);
    if (detail_ != nullptr) {
        const int title = title_->sizeHint().width();
        const int detail = spacing + detail_->sizeHint().width();
        detail_->setVisible(beside + title + detail + value <= width);
    }
}

}  // namespace corvane
