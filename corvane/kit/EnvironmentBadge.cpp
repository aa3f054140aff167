#include "corvane/kit/EnvironmentBadge.h"

#include "corvane/kit/Surface.h"
#include "corvane/kit/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <vector>

namespace corvane {

namespace {

constexpr qreal badgeHorizontalInset = 5;
constexpr qreal badgeVerticalInset = 2;
/// The opacity of the tag's colour on its capsule.
constexpr float badgeTint = 0.15f;

SystemColor tagSystemColor(ServerEnvironment environment) {
    switch (environment) {
        case ServerEnvironment::none:
            return SystemColor::gray;
        case ServerEnvironment::production:
            return SystemColor::red;
        case ServerEnvironment::staging:
            return SystemColor::orange;
        case ServerEnvironment::development:
            return SystemColor::blue;
    }
    return SystemColor::gray;
}

}  // namespace

QColor tagColor(ServerEnvironment environment, const QPalette& palette) {
    return Theme::system(tagSystemColor(environment), Theme::appearanceOf(palette));
}

EnvironmentBadge::EnvironmentBadge(ServerEnvironment environment, QWidget* parent)
    : QWidget(parent), environment_(environment) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground);
    setHidden(environment_ == ServerEnvironment::none);
}

void EnvironmentBadge::setEnvironment(ServerEnvironment environment) {
    if (environment == environment_) {
        return;
    }
    environment_ = environment;
    // A badge inside a view shows again when it gets a tag; a lone one is never opened as a
    // window by this.
    if (environment_ == ServerEnvironment::none) {
        setHidden(true);
    } else if (parentWidget()) {
        setHidden(false);
    }
    updateGeometry();
    update();
}

QFont EnvironmentBadge::tagFont() const {
    // On the theme's scale, like every other text of the panel: the system font's point size
    // alone would draw it nearly as large as the server's name.
    QFont out = Theme::font(9, QFont::Bold);
    out.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
    return out;
}

QSize EnvironmentBadge::sizeHint() const {
    if (environment_ == ServerEnvironment::none) {
        return {0, 0};
    }
    QFontMetricsF metrics(tagFont());
    QString text = QString::fromUtf8(tag(environment_));
    return QSize(qCeil(metrics.horizontalAdvance(text) + 2 * badgeHorizontalInset),
                 qCeil(metrics.height() + 2 * badgeVerticalInset));
}

QColor EnvironmentBadge::textColor() const {
    const QColor color = tagColor(environment_, palette());
    QColor fill = color;
    fill.setAlphaF(badgeTint);
    // The capsule as it shows over each look of what lies behind it (a row at rest or hovered).
    std::vector<QColor> capsules;
    for (const QColor& below : surface::behind(this)) {
        capsules.push_back(Theme::over(fill, below));
    }
    // A little above 4.5:1, as the status colours' texts are.
    return Theme::legibleShade(color, capsules, 4.6);
}

void EnvironmentBadge::paintEvent(QPaintEvent*) {
    if (environment_ == ServerEnvironment::none) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = tagColor(environment_, palette());
    const QRectF bounds = QRectF(rect());

    QColor fill = color;
    fill.setAlphaF(badgeTint);
    const qreal radius = bounds.height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(bounds, radius, radius);

    painter.setFont(tagFont());
    painter.setPen(textColor());
    painter.drawText(bounds.adjusted(badgeHorizontalInset, badgeVerticalInset,
                                     -badgeHorizontalInset, -badgeVerticalInset),
                     Qt::AlignCenter, QString::fromUtf8(tag(environment_)));
}

}  // namespace corvane
