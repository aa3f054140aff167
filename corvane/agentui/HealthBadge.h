#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include "corvane/kit/Theme.h"

namespace corvane {

/// A container's health text, each word capitalised, on a pale capsule of its colour: green for
/// "healthy", red for "unhealthy", orange for anything else.
class HealthBadge : public QWidget {
    Q_OBJECT

public:
    explicit HealthBadge(const QString& health = QString(), QWidget* parent = nullptr);

    void setHealth(const QString& health);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    /// The shown text.
    QString text() const;
    QFont badgeFont() const;

    QString health_;
};

}  // namespace corvane
