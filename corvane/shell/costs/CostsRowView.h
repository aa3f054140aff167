#pragma once

#include <QRectF>
#include <QString>

#include "corvane/kit/RowButtonStyle.h"
#include "corvane/shell/costs/CostsRow.h"

namespace corvane {

/// One row of the costs list, painted: for a project its icon, then the name over the meta
/// text, the share bar, the amount and a chevron when the row opens something; a divider along
/// the bottom unless it is the last row. Rows that open something highlight in the row button
/// style and emit `clicked()`; the others ignore the pointer.
class CostsRowView final : public RowButton {
    Q_OBJECT

public:
    static constexpr int shareBarWidth = 70;
    static constexpr int amountWidth = 72;

    explicit CostsRowView(QWidget* parent = nullptr);

    /// Shows a row; `share` is limited to 0...1.
    void setRow(const CostsRow& row, double share, const QString& currency, bool showsDivider);

    const CostsRow& row() const { return row_; }
    bool showsDivider() const { return showsDivider_; }
    /// The amount as shown.
    QString amountText() const;

    QRectF shareFillRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    /// Where the parts are painted, in the row's coordinates.
    QRectF shareTrackRect() const;
    QRectF amountRect() const;
    static constexpr qreal padding = 16;
    static constexpr qreal spacing = 10;
    static constexpr qreal iconFrame = 18;
    static constexpr qreal chevronSide = 10;

    qreal trailingStart() const;

    CostsRow row_;
    double share_ = 0;
    QString currency_ = QStringLiteral("EUR");
    bool showsDivider_ = false;
};

}  // namespace corvane
