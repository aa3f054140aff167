#include "corvane/kit/ProminentButton.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

#include "corvane/kit/FocusRing.h"
#include "corvane/kit/FollowAppearance.h"
#include "corvane/kit/Theme.h"
#include "corvane/kit/access/AppKeyboard.h"

namespace corvane {

namespace {

/// The horizontal room beside the title, on each side.
constexpr int prominentPadding = 14;

}  // namespace

ProminentButton::ProminentButton(const QString& title, QWidget* parent)
    : QPushButton(title, parent) {
    setFont(Theme::font(13, QFont::Medium));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAutoDefault(false);
    followAppearance(this, [this] { update(); });
}

void ProminentButton::setDestructive(bool destructive) {
    if (destructive_ != destructive) {
        destructive_ = destructive;
        AppKeyboard::markDestructive(this, destructive);
        update();
    }
}

void ProminentButton::setSurface(ThemeColor surface) {
    if (surface_ != surface) {
        surface_ = surface;
        update();
    }
}

void ProminentButton::reserveWidthFor(const QStringList& titles) {
    reserved_ = titles;
    updateGeometry();
}

ProminentButton::Colours ProminentButton::colours() const {
    QColor base = destructive_ ? Theme::red() : Theme::accent(AccentUse::mark, surface_);
    if (isEnabled() && isDown()) {
        base = base.darker(115);
    }
    Colours out = prominentcolours::coloursFor(base);
    if (!isEnabled()) {
        out.fill.setAlphaF(0.45f);
        // A disabled button may say what runs meanwhile ("Checking…"): its title reads at 4.5:1
        // on the faded fill as laid over the surface.
        const QColor face =
            Theme::over(out.fill, Theme::surfaceOf(QGuiApplication::palette(), surface_));
        const QColor white(Qt::white);
        out.title = Theme::contrast(white, face) >= 4.5 ? white : QColor(Qt::black);
    }
    return out;
}

QSize ProminentButton::sizeHint() const {
    const QFontMetrics metrics(font());
    int width = metrics.horizontalAdvance(text());
    for (const QString& title : reserved_) {
        width = std::max(width, metrics.horizontalAdvance(title));
    }
    return {width + 2 * prominentPadding, std::max(controlHeight, metrics.height() + 10)};
}

void ProminentButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Colours now = colours();
    const QRectF edge = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(edge, cornerRadius, cornerRadius);
    painter.fillPath(shape, now.fill);
    if (focusring::shown(this) && isEnabled()) {
        // The ring in the title's colour, which stands out against the fill as the title does:
        // solid and two pixels wide on whole pixels, so that no pixel of it is a blend that
        // reads less (a red fill leaves white little room above 3:1).
        QPen pen(now.title);
        pen.setWidthF(2);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(3, 3, -3, -3), cornerRadius - 2,
                                cornerRadius - 2);
    }
    painter.setPen(now.title);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
}

}  // namespace corvane
