/*
 * Paints one container line by hand and hosts a single child widget, the health badge.
 * setContainer() turns the container into a look, and when that differs from the one held it
 * renews the accessible name, the badge and the picture. geometry() works out the positions from
 * the look, the badge and the widget's size; placeBadge() and paintEvent() both use it, so the
 * badge stays beside the painted name. The badge therefore has to match the look before either of
 * them runs.
 */
#include "corvane/agentui/ContainerRow.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QStringList>

#include <algorithm>
#include <cmath>

#include "corvane/agentui/HealthBadge.h"
#include "corvane/agentui/IconTile.h"
#include "corvane/kit/Format.h"
#include "corvane/kit/RowButtonStyle.h"
#include "corvane/kit/Surface.h"
#include "corvane/kit/Symbols.h"
#include "corvane/kit/access/DeclaredAccessibility.h"

namespace corvane {

namespace {

constexpr qreal containerRowSide = 10;     // margin at the sides
constexpr qreal containerRowEdge = 7;      // margin above and below
constexpr qreal containerRowTile = 22;     // the tile's side
constexpr qreal containerRowGap = 10;      // between the row's items
constexpr qreal containerRowMinGap = 8;    // the least room left of the figures
constexpr qreal containerRowChevron = 10;  // the chevron's box
// 10 + 22 + 10 = 42. paintEvent() draws its divider with a literal 42 and 10, so a change of these
// sizes has to be repeated there.
constexpr qreal containerRowTextLeft = containerRowSide + containerRowTile + containerRowGap;

const QFont& containerNameFont() {
    return rowpaint::rowFont(13, QFont::DemiBold);
}
const QFont& containerSubtitleFont() {
    return rowpaint::rowFont(12);
}
const QFont& containerMemoryFont() {
    return rowpaint::rowFont(12, QFont::Medium);
}
const QFont& containerCpuFont() {
    return rowpaint::rowFont(11);
}

/// The figures' column is as wide as its widest likely text, so that the column does not move
/// from one reading to the next (the system font has no digits of equal width to rely on).
qreal containerFiguresWidth() {
    // Measured on the first call and kept from then on, so all lines share one column width.
    static const qreal width = std::ceil(std::max(
        QFontMetricsF(containerMemoryFont()).horizontalAdvance(QStringLiteral("0000 MB")),
        QFontMetricsF(containerCpuFont()).horizontalAdvance(QStringLiteral("000.0% CPU"))));
    return width;
}

QColor containerRowTertiary() {
    QColor color = Theme::text();
    // Scales the alpha instead of setting it, so a text colour that is already translucent fades
    // in proportion: 0.8 becomes 0.24.
    color.setAlphaF(color.alphaF() * 0.3f);
    return color;
}

}  // namespace

QColor dockerCardInk(ThemeColor colour, const QWidget* drawnOn) {
    return surface::statusText(colour, drawnOn);
}

ContainerRow::ContainerRow(const fernhold::Docker::Container& container, fernhold::Instant now,
                           QWidget* parent)
    : QWidget(parent) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // One element for a screen reader, named by what the line shows (see setContainer).
    declaredaccess::combineChildren(this);
    setContainer(container, now);
}

void ContainerRow::setContainer(const fernhold::Docker::Container& container,
                                fernhold::Instant now) {
    ContainerRowLook next = containerjudging::rowLook(container, now);
    // The look holds finished texts, so a later `now` that still words the same age changes
    // nothing here. A null name marks a line not filled yet, and that first call goes through.
    if (next == look_ && !look_.name.isNull()) {
        return;
    }
    look_ = std::move(next);
    // What the line shows, in its order.
    QStringList spoken{look_.name};
    if (look_.badge) {
        spoken << *look_.badge;
    }
    spoken << look_.subtitle;
    if (look_.running && !look_.memory.isEmpty()) {
        spoken << look_.memory;
    }
    if (look_.running && look_.cpu) {
        spoken << *look_.cpu;
    }
    // DockerGroupCard copies this name to the button around the line, so it has to be current when
    // setContainer() returns.
    setAccessibleName(spoken.join(QStringLiteral(", ")));
    if (look_.badge) {
        if (badge_ == nullptr) {
            badge_ = new HealthBadge(*look_.badge, this);
            badge_->setObjectName(QStringLiteral("containerBadge"));
            // Mouse events over the badge go to the line beneath it, as if the badge were painted
            // there.
            badge_->setAttribute(Qt::WA_TransparentForMouseEvents);
            // A child added to a parent that is already visible stays hidden until it is shown.
            badge_->show();
        } else {
            badge_->setHealth(*look_.badge);
        }
    } else if (badge_ != nullptr) {
        delete badge_;
        // geometry() and placeBadge() take a non-null pointer as a badge that needs room.
        badge_ = nullptr;
    }
    // A new name or badge text moves the badge even when the line keeps its size, so no resize
    // event would do this.
    placeBadge();
    update();
}

QSize ContainerRow::sizeHint() const {
    // The taller of the tile and the two text lines counts: line heights of 16 and 15 give 16 + 2
    // + 15 = 33, more than the tile's 22, so the height is 7 + 33 + 7 = 47. The look plays no
    // part, which is why setContainer() need not announce a new size.
    const qreal lines = rowpaint::lineHeight(containerNameFont()) + 2 +
                        rowpaint::lineHeight(containerSubtitleFont());
    const qreal height = containerRowEdge * 2 + std::max(containerRowTile, lines);
    return {360, static_cast<int>(std::ceil(height))};
}

QSize ContainerRow::minimumSizeHint() const {
    // 42 + 10 + 10 + 8 = 70: room for the tile and the chevron, with none promised to the texts.
    return {static_cast<int>(containerRowTextLeft + containerRowChevron + containerRowSide +
                             containerRowMinGap),
            sizeHint().height()};
}

// Works from the right edge inwards, so the texts get what the chevron and figures leave. At width
// 360 with a figures column of 60, the chevron starts at 340, the figures at 270, and the texts
// run from 42 to 262. When the container is not running the figures' room goes to the texts, which
// then reach 322.
ContainerRow::Geometry ContainerRow::geometry() const {
    Geometry g;
    const qreal width = this->width();
    g.chevronLeft = width - containerRowSide - containerRowChevron;
    g.metricsLeft = g.chevronLeft - containerRowGap - containerFiguresWidth();
    if (look_.running) {
        // A reading wider than the column widens it to the left.
        const qreal memory = QFontMetricsF(containerMemoryFont()).horizontalAdvance(look_.memory);
        const qreal cpu =
            look_.cpu ? QFontMetricsF(containerCpuFont()).horizontalAdvance(*look_.cpu) : 0.0;
        g.metricsLeft = std::min(
            g.metricsLeft, g.chevronLeft - containerRowGap - std::ceil(std::max(memory, cpu)));
    }
    g.textLeft = containerRowTextLeft;
    g.textRight =
        (look_.running ? g.metricsLeft : g.chevronLeft - containerRowGap) - containerRowMinGap;
    const qreal nameLine = rowpaint::lineHeight(containerNameFont());
    const qreal subtitleLine = rowpaint::lineHeight(containerSubtitleFont());
    const qreal block = nameLine + 2 + subtitleLine;
    g.nameTop = (height() - block) / 2;
    g.subtitleTop = g.nameTop + nameLine + 2;
    qreal room = std::max<qreal>(0, g.textRight - g.textLeft);
    // The badge and its gap of 6 come out of the name's room first: 220 with a badge 50 wide
    // leaves 164. A name shorter than that keeps its own width, so the badge follows it directly.
    if (badge_ != nullptr) {
        room = std::max<qreal>(0, room - badge_->sizeHint().width() - 6);
    }
    const QFontMetricsF names(containerNameFont());
    g.nameWidth = std::min(room, names.horizontalAdvance(look_.name));
    return g;
}

void ContainerRow::placeBadge() {
    if (badge_ == nullptr) {
        return;
    }
    const Geometry g = geometry();
    const QSize size = badge_->sizeHint();
    const qreal nameLine = rowpaint::lineHeight(containerNameFont());
    // The gap of 6 has to equal the one geometry() sets aside. Positions are rounded because a
    // widget sits on whole pixels.
    badge_->setGeometry(static_cast<int>(std::round(g.textLeft + g.nameWidth + 6)),
                        static_cast<int>(std::round(g.nameTop + (nameLine - size.height()) / 2)),
                        size.width(), size.height());
}

void ContainerRow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeBadge();
}

void ContainerRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const Geometry g = geometry();
    const qreal height = this->height();

    IconTile::paintTile(painter,
                        QRectF(containerRowSide, (height - containerRowTile) / 2, containerRowTile,
                               containerRowTile),
                        QStringLiteral("shippingbox.fill"), Theme::color(look_.tint));

    const qreal nameLine = rowpaint::lineHeight(containerNameFont());
    const qreal subtitleLine = rowpaint::lineHeight(containerSubtitleFont());
    // The extra pixel is slack for rounding, so that a name that just fits is not elided.
    rowpaint::drawElided(painter, QRectF(g.textLeft, g.nameTop, g.nameWidth + 1, nameLine),
                         look_.name, containerNameFont(), Theme::text(), Qt::AlignLeft,
                         Qt::ElideMiddle);
    rowpaint::drawElided(painter,
                         QRectF(g.textLeft, g.subtitleTop, g.textRight - g.textLeft, subtitleLine),
                         look_.subtitle, containerSubtitleFont(),
                         dockerCardInk(look_.subtitleColor, this), Qt::AlignLeft, Qt::ElideMiddle);

    if (look_.running) {
        const qreal memoryLine = rowpaint::lineHeight(containerMemoryFont());
        // Includes the gap of 2 above the CPU text, which the drawing below takes off again.
        // Without a CPU reading it is 0 and the memory is centred alone.
        const qreal cpuLine = look_.cpu ? rowpaint::lineHeight(containerCpuFont()) + 2 : 0.0;
        const qreal top = (height - memoryLine - cpuLine) / 2;
        const qreal width = g.chevronLeft - containerRowGap - g.metricsLeft;
        rowpaint::drawElided(painter, QRectF(g.metricsLeft, top, width, memoryLine), look_.memory,
                             containerMemoryFont(), Theme::text(), Qt::AlignRight, Qt::ElideNone);
        if (look_.cpu) {
            rowpaint::drawElided(
                painter, QRectF(g.metricsLeft, top + memoryLine + 2, width, cpuLine - 2),
                *look_.cpu, containerCpuFont(), Theme::secondary(), Qt::AlignRight, Qt::ElideNone);
        }
    }

    Symbols::paint(painter,
                   QRectF(g.chevronLeft, (height - containerRowChevron) / 2, containerRowChevron,
                          containerRowChevron),
                   QStringLiteral("chevron.right"), containerRowTertiary());

    // The divider over the top edge, from past the tile to the trailing margin.
    painter.fillRect(QRectF(42, 0, width() - 42 - 10, 1), Theme::divider());
}

}  // namespace corvane
