/*
 * Lays its content out in one row, lets mouse events pass through the widgets given to
 * `addContent`, and paints a faint rounded veil behind them while the button is held down.
 */
#include "corvane/kit/PlainButton.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include "corvane/kit/Theme.h"

namespace corvane {

PlainButton::PlainButton(QWidget* parent) : QAbstractButton(parent), row_(new QHBoxLayout(this)) {
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(0);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void PlainButton::addContent(QWidget* widget) {
    widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    row_->addWidget(widget, 0, Qt::AlignVCenter);
}

QSize PlainButton::sizeHint() const {
    // Content of 20 by 16 with a minimum size of 28 by 28 gives 28 by 28; the fixed size policy
    // then holds the button to this hint.
    return row_->totalSizeHint().expandedTo(minimumSize());
}

QSize PlainButton::minimumSizeHint() const {
    return sizeHint();
}

void PlainButton::paintEvent(QPaintEvent*) {
    if (isDown()) {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor veil = Theme::text();
        veil.setAlphaF(0.08);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 6, 6);
        painter.fillPath(shape, veil);
    }
}

}  // namespace corvane
