#pragma once

#include <QColor>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

#include "corvane/kit/Theme.h"
#include "fernhold/engine/UptimeState.h"

namespace corvane {

/// A row of equal bars, one per period (an hour or a day), oldest first, coloured by the period's
/// uptime state: green running, green with an orange top band running with an alert, grey off,
/// red down, card-coloured without data. The bar under the pointer is `hovered()`; while one is
/// hovered the others dim. The strip knows nothing of hours or days; its owner does.
class UptimeStrip final : public QWidget {
    Q_OBJECT

public:
    using States = std::vector<std::optional<fernhold::UptimeState>>;

    /// Opacity of the bars that are not hovered while one is.
    static constexpr qreal dimmed = 0.55;
    /// Opacity of the grey of a period in which the server was off.
    static constexpr qreal offOpacity = 0.6;

    explicit UptimeStrip(QWidget* parent = nullptr);

    void setStates(States states);
    const States& states() const { return states_; }
    /// Height of every bar (the strip's height).
    void setBarHeight(qreal height);
    /// Gap between neighbouring bars.
    void setSpacing(qreal spacing);
    qreal spacing() const { return spacing_; }

    /// Index of the bar under the pointer; absent when none.
    std::optional<int> hovered() const { return hovered_; }
    /// Forgets the hovered bar (the owner switched what the bars show).
    void clearHover();

    // ---- Geometry and texts ----

    /// min(height × 0.25, 2).
    static qreal cornerRadius(qreal height);
    /// Height of the alert band: max(height ÷ 5, 2).
    static qreal markHeight(qreal height);
    /// The bars side by side over the width, equally wide, `spacing` apart.
    static std::vector<QRectF> barRects(qreal width, int count, qreal spacing, qreal height);
    /// The bar at x by its share of the width, so that gaps never leave it absent: below 0 the
    /// first, at or beyond the width the last; absent without bars.
    static std::optional<int> hoverIndex(qreal x, qreal width, int count);
    /// The fill of a bar in that state, its opacity in the alpha.
    static QColor fill(std::optional<fernhold::UptimeState> state, Appearance appearance);
    /// The opacity a bar is drawn at while `hovered` is the hovered bar.
    static qreal opacity(int index, std::optional<int> hovered);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void hoveredChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void setHovered(std::optional<int> index);
    void hoverAt(qreal x);

    States states_;
    qreal barHeight_ = 10;
    qreal spacing_ = 2;
    std::optional<int> hovered_;
};

}  // namespace corvane
