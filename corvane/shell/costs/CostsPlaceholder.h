#pragma once

#include <QWidget>

#include "corvane/kit/ListPlaceholders.h"

namespace corvane {

/// The loading skeleton of the costs page; pulses between full and half opacity while shown
/// and animations are on.
class CostsPlaceholder final : public PulsingPlaceholder {
    Q_OBJECT

public:
    explicit CostsPlaceholder(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace corvane
