#include "corvane/agentui/HealthBadge.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

#include "corvane/agentui/ContainerJudging.h"

namespace corvane {

HealthBadge::HealthBadge(const QString& health, QWidget* parent) : QWidget(parent) {
    setHealth(health);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void HealthBadge::setHealth(const QString& health) {
    if (health == health_ && !health.isNull()) {
        return;
    }
    health_ = health;
    setAccessibleName(text());
    updateGeometry();
    update();
}

QString HealthBadge::text() const {
    return containerjudging::capitalizedWords(health_);
}

QFont HealthBadge::badgeFont() const {
    return Theme::font(10, QFont::DemiBold);
}

QSize HealthBadge::sizeHint() const {
    const QFontMetrics metrics(badgeFont());
    return {metrics.horizontalAdvance(text()) + 10, metrics.height() + 2};
}

void HealthBadge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor color = Theme::color(containerjudging::healthColor(health_));
    QColor fill = color;
    fill.setAlphaF(0.12);
    const QRectF box = QRectF(rect());
    QPainterPath capsule;
    capsule.addRoundedRect(box, box.height() / 2, box.height() / 2);
    painter.fillPath(capsule, fill);
    // The text in the shade of the colour that reads on the tinted capsule, wherever it stands:
    // on the panel, on a card, or on a highlighted row of a card.
    const QPalette& palette = QGuiApplication::palette();
    const QColor panel = Theme::surfaceOf(palette, ThemeColor::panel);
    const QColor card = Theme::surfaceOf(palette, ThemeColor::card);
    painter.setPen(Theme::statusText(containerjudging::healthColor(health_),
                                     {Theme::over(fill, panel), Theme::over(fill, card),
                                      Theme::over(fill, Theme::over(Theme::card(), card))}));
    painter.setFont(badgeFont());
    painter.drawText(box.adjusted(5, 1, -5, -1), Qt::AlignCenter, text());
}

}  // namespace corvane
