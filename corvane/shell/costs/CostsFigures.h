#pragma once

#include <QString>
#include <QWidget>

namespace corvane {

/// The month-to-date amount in large type with the forecast beside it on the same baseline.
class CostsFigures final : public QWidget {
    Q_OBJECT

public:
    explicit CostsFigures(QWidget* parent = nullptr);
    void setTexts(const QString& amount, const QString& forecast, bool overBudget);
    bool isOverBudget() const { return overBudget_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString amount_;
    QString forecast_;
    bool overBudget_ = false;
};

}  // namespace corvane
