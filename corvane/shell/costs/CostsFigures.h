#pragma once

#include <QString>
#include <QWidget>

namespace corvane {

/// The month-to-date amount in large type with the forecast beside it on the same baseline, after
/// an arrow ("→ €931.35 by Dec 31"). Heard as "€602.10. Forecast, €931.35 by Dec 31".
class CostsFigures final : public QWidget {
    Q_OBJECT

public:
    explicit CostsFigures(QWidget* parent = nullptr);
    /// `forecast` is the forecast amount and its day ("€931.35 by Dec 31").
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
