#pragma once

#include <QWidget>

class QPainter;

namespace corvane {

/// A plain surface of the pages: `Theme.card` in a rounded rectangle, drawn at paint time so that
/// it follows light and dark. Holds whatever layout it gets.
class Card : public QWidget {
    Q_OBJECT

public:
    /// The corner radius of the pages' cards.
    static constexpr qreal defaultRadius = 9;

    explicit Card(QWidget* parent = nullptr) : Card(defaultRadius, parent) {}
    explicit Card(qreal radius, QWidget* parent = nullptr);

    /// With clipping on, children are cut to the rounded corners (a row's highlight never pokes
    /// out of the card).
    void setClipsChildren(bool clips);

    /// The surface itself, for a widget that paints more than the card.
    static void paintSurface(QPainter& painter, const QRectF& rect, qreal radius = defaultRadius);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateClip();

    qreal radius_;
    bool clips_ = false;
};

}  // namespace corvane
