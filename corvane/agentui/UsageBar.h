#pragma once

#include <QColor>
#include <QWidget>

#include <functional>

namespace corvane {

/// A thin bar, 4 points high and as wide as offered: a faint track and over it a fill from the
/// leading edge, never narrower than a 3-point stub.
class UsageBar final : public QWidget {
    Q_OBJECT

public:
    UsageBar(double fraction, std::function<QColor()> color, QWidget* parent = nullptr);

    static constexpr int height = 4;
    static constexpr double stub = 3.0;

    /// The fill's width in a bar `width` points wide.
    static double fillWidth(double fraction, double width);

    double fraction() const { return fraction_; }
    void setFraction(double fraction);
    void setColor(std::function<QColor()> color);
    QColor color() const { return color_ ? color_() : QColor(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    /// The fraction clamped to 0...1; below 0 and not a number give 0.
    static double clamped(double fraction);
    double fraction_;
    std::function<QColor()> color_;
};

}  // namespace corvane
