#pragma once

#include <QColor>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <functional>

class QPainter;

namespace corvane {

/// A symbol drawn in white on a square tile of its tint: a soft top-to-bottom gradient of the
/// colour in a rounded square (corner radius a quarter of the side), the symbol 0.46 of the side.
class IconTile final : public QWidget {
    Q_OBJECT

public:
    IconTile(QString symbol, std::function<QColor()> tint, int size, QWidget* parent = nullptr);

    QColor tint() const { return tint_ ? tint_() : QColor(); }

    QSize sizeHint() const override { return QSize(size_, size_); }

    /// Paints a tile into a square: for rows that draw their tile themselves.
    static void paintTile(QPainter& painter, const QRectF& square, const QString& symbol,
                          const QColor& tint);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void setTint(std::function<QColor()> tint);
    void setSymbol(const QString& symbol);
    QString symbol_;
    std::function<QColor()> tint_;
    int size_;
};

}  // namespace corvane
