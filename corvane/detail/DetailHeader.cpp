/*
 * Builds the shared start of a detail page's header and paints its status dot. The builder creates
 * the header widget with its back button and prepares a column and a name row that begins with the
 * dot. It returns plain pointers, which the caller uses to finish the layout and later to recolour
 * the dot.
 */
#include "corvane/detail/DetailHeader.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <QWidget>

#include <utility>

#include "corvane/kit/BackButton.h"
#include "corvane/kit/access/KeyboardStop.h"

namespace corvane {

DetailStatusDot::DetailStatusDot(QWidget* parent) : QWidget(parent) {
    setFixedSize(8, 8);
}

void DetailStatusDot::setColor(ThemeColor color) {
    // Repaints only on a real change, so setting the same colour on each refresh costs nothing.
    if (color_ != color) {
        color_ = color;
        update();
    }
}

void DetailStatusDot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::color(color_));
    painter.drawEllipse(QRectF(rect()));
}

DetailHeader buildDetailHeader(QWidget* owner, const QString& backText,
                               std::function<void()> onBack) {
    DetailHeader parts;
    parts.widget = new QWidget(owner);
    parts.widget->setObjectName(QStringLiteral("header"));
    parts.row = new QHBoxLayout(parts.widget);
    parts.row->setContentsMargins(0, 0, 0, 0);
    parts.row->setSpacing(10);

    parts.back = new BackButton(backText, parts.widget);
    parts.back->setObjectName(QStringLiteral("backButton"));
    makeKeyboardStop(parts.back, 7);
    // With the owner as context, Qt drops the connection when the owner is destroyed, so the
    // callback cannot run after that.
    QObject::connect(parts.back, &BackButton::back, owner, std::move(onBack));
    parts.row->addWidget(parts.back, 0, Qt::AlignVCenter);

    // The column and the name row are not placed in any layout here. The caller adds the name row
    // to the column and the column to the row; until then no parent owns these two layouts.
    parts.column = new QVBoxLayout;
    parts.column->setContentsMargins(0, 0, 0, 0);
    parts.column->setSpacing(1);
    parts.nameRow = new QHBoxLayout;
    parts.nameRow->setContentsMargins(0, 0, 0, 0);
    parts.nameRow->setSpacing(6);
    parts.dot = new DetailStatusDot(parts.widget);
    parts.dot->setObjectName(QStringLiteral("statusDot"));
    parts.nameRow->addWidget(parts.dot, 0, Qt::AlignVCenter);
    return parts;
}

}  // namespace corvane
