#pragma once

#include <QColor>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

#include <vector>

#include "corvane/kit/Surface.h"
#include "corvane/kit/Theme.h"

namespace corvane::testing {

/// A window that paints the panel's colour, as the panel does, and says so to what lies on it.
class PanelColouredWindow final : public QWidget {
public:
    PanelColouredWindow() {
        surface::declare(this, [] { return std::vector<QColor>{Theme::panel()}; });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Theme::panel());
    }
};

}  // namespace corvane::testing
