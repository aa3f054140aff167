#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>

namespace corvane {

/// A symbol of the icon set drawn in one colour, the colour asked for at paint time.
class SymbolView final : public QWidget {
    Q_OBJECT

public:
    SymbolView(QString name, qreal side, std::function<QColor()> tint, QWidget* parent = nullptr);

    QString name() const { return name_; }
    void setName(const QString& name);
    void setTint(std::function<QColor()> tint);
    /// Turns the drawing about its centre, in degrees clockwise.
    void setAngle(qreal degrees);
    qreal angle() const { return angle_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString name_;
    qreal side_;
    std::function<QColor()> tint_;
    qreal angle_ = 0;
};

}  // namespace corvane
