/*
 * Draws a container's health as words on a tinted capsule. The stored health string is the one
 * piece of state: the words, the accessible name, the size and both colours derive from it. A
 * change therefore has to renew the name, the layout and the picture together.
 */
#include "corvane/agentui/HealthBadge.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

#include <vector>

#include "corvane/agentui/ContainerJudging.h"
#include "corvane/kit/Surface.h"

namespace corvane {

HealthBadge::HealthBadge(const QString& health, QWidget* parent) : QWidget(parent) {
    setHealth(health);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void HealthBadge::setHealth(const QString& health) {
    // A null string goes through even when nothing differs, so the constructor's default still
    // sets the accessible name.
    if (health == health_ && !health.isNull()) {
        return;
    }
    health_ = health;
    setAccessibleName(text());
    // Both size policies are fixed, so the layout must ask for the new size hint or longer words
    // would be cut.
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
    // The extra 10 and 2 are the insets of paintEvent, 5 at each side and 1 above and below: words
    // 40 wide and 12 high give 50 by 14. Change both places together.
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
    // The text in the shade of the colour that reads on the tinted capsule, as the capsule shows
    // over whatever lies behind it (a row hovered or not).
    std::vector<QColor> capsules;
    for (const QColor& below : surface::behind(this)) {
        capsules.push_back(Theme::over(fill, below));
    }
    painter.setPen(Theme::statusText(containerjudging::healthColor(health_), capsules));
    painter.setFont(badgeFont());
    painter.drawText(box.adjusted(5, 1, -5, -1), Qt::AlignCenter, text());
}

}  // namespace corvane
