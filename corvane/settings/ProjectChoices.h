#pragma once

// The project page's colour and icon choices: small painted buttons, one per choice.

#include <QPainter>
#include <QPainterPath>
#include <QString>

#include <functional>
#include <utility>

#include "corvane/core/ProjectColor.h"
#include "corvane/kit/FocusRing.h"
#include "corvane/kit/Symbols.h"
#include "corvane/kit/Theme.h"
#include "corvane/settings/RadioChoice.h"

namespace corvane {

constexpr int projectCircle = 18;
/// The selected circle's outer ring lies 2 points outside it; the focus ring, 2 points wide,
/// lies a point of the surface outside that, so that the two never merge into one.
constexpr int projectCircleBox = projectCircle + 10;
constexpr int projectTile = 28;
/// An icon tile's box: the tile with room around it for the focus ring, a point of the surface
/// apart from the tile, so that the ring touches only the surface whatever the tile's fill.
constexpr int projectTileBox = projectTile + 6;

/// One colour choice: a filled circle; the current colour carries a ring in the window's
/// colour inside its edge and a thin ring in its own colour just outside it.
class ProjectColorChoice final : public RadioChoice {
public:
    ProjectColorChoice(ProjectColor color, QWidget* parent = nullptr)
        : RadioChoice(projectCircleBox, parent), color_(color) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor fill = projectColor(color_);
        const QPointF centre = QRectF(rect()).center();
        const qreal radius = projectCircle / 2.0;
        painter.setPen(Qt::NoPen);
        painter.setBrush(isDown() ? fill.darker(115) : fill);
        painter.drawEllipse(centre, radius, radius);
        if (isSelected()) {
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(palette().color(QPalette::Window), 2));
            painter.drawEllipse(centre, radius - 1, radius - 1);
            painter.setPen(QPen(fill, 1));
            painter.drawEllipse(centre, radius + 1.5, radius + 1.5);
        }
        if (focusring::shown(this)) {
            // Outside the selection's ring with a point of the surface between them, on the
            // surface only.
            const qreal ring = radius + 4;
            focusring::paint(painter,
                             QRectF(centre.x() - ring, centre.y() - ring, 2 * ring, 2 * ring), ring,
                             focusring::colour(this));
        }
    }

private:
    ProjectColor color_;
};

/// One icon choice: the symbol on a rounded tile, filled with the project's colour when it is
/// the current icon.
class ProjectIconTile final : public RadioChoice {
public:
    ProjectIconTile(QString symbol, std::function<ProjectColor()> color, QWidget* parent = nullptr)
        : RadioChoice(projectTileBox, parent),
          symbol_(std::move(symbol)),
          color_(std::move(color)) {
        setAccessibleName(symbol_);
    }

    /// Repaints a selected tile whose colour may have changed.
    void recolor() {
        if (isSelected()) {
            update();
        }
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const ProjectColor color = color_();
        QColor fill = isSelected() ? projectColor(color) : Theme::card();
        // The primary colour is the text colour; its symbol takes the window's colour so that it
        // shows in the dark appearance too.
        QColor tint = !isSelected()                    ? Theme::text()
                      : color == ProjectColor::primary ? palette().color(QPalette::Window)
                                                       : QColor(Qt::white);
        if (isDown()) {
            fill = fill.darker(115);
        }
        const qreal margin = (projectTileBox - projectTile) / 2.0;
        const QRectF box = QRectF(rect()).adjusted(margin, margin, -margin, -margin);
        QPainterPath tile;
        tile.addRoundedRect(box, 6, 6);
        painter.fillPath(tile, fill);
        if (focusring::shown(this)) {
            // Around the tile, on the surface only.
            focusring::paint(painter, QRectF(rect()).adjusted(1, 1, -1, -1), 6 + margin - 1,
                             focusring::colour(this));
        }
        Symbols::paint(painter, box.adjusted(7, 7, -7, -7), symbol_, tint);
    }

private:
    QString symbol_;
    std::function<ProjectColor()> color_;
};

}  // namespace corvane
