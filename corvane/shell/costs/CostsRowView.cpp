/*
 * Shows one costs row as a button that paints its own content. setRow stores the row, share,
 * currency and divider flag, derives focus, cursor, tooltip and accessible texts, and asks for a
 * repaint, which reads the stored values. The horizontal layout is measured from the right edge in
 * trailingStart, on which the share bar, the amount and the width left for the name depend.
 * Whether the row opens something decides focus, mouse hits, base painting and the chevron alike.
 */
#include "corvane/shell/costs/CostsRowView.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStringList>

#include <algorithm>
#include <cmath>

#include "corvane/kit/Format.h"
#include "corvane/kit/Symbols.h"
#include "corvane/kit/Theme.h"
#include "corvane/kit/access/DeclaredAccessibility.h"
#include "corvane/kit/access/KeyboardStop.h"
#include "corvane/shell/costs/CostsText.h"

namespace corvane {

namespace {

QFont costNameFont() {
    return Theme::font(13, QFont::DemiBold);
}
QFont metaFont() {
    return Theme::font(11);
}

QColor tertiary() {
    QColor color = Theme::text();
    color.setAlphaF(color.alphaF() * 0.3f);
    return color;
}

}  // namespace

CostsRowView::CostsRowView(QWidget* parent) : RowButton(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    makeKeyboardStop(this);
}

void CostsRowView::setRow(const CostsRow& row, double share, const QString& currency,
                          bool showsDivider) {
    // Stored before the texts below are built, since amountText reads the row and currency
    // members, not the arguments.
    row_ = row;
    // Only a row that leads somewhere is a stop of the Tab chain.
    setFocusPolicy(row_.project || (row_.serverID && row_.projectID) ? Qt::TabFocus : Qt::NoFocus);
    // Clamping alone would let not-a-number through, so it is turned into 0 first. A share of 1.2
    // becomes 1, which fills the track.
    share_ = std::clamp(std::isnan(share) ? 0.0 : share, 0.0, 1.0);
    currency_ = currency;
    showsDivider_ = showsDivider;
    setText(row.name);
    if (row.isInteractive()) {
        setAccessibleName(row.name + QStringLiteral(", ") + amountText());
        setAccessibleDescription(row.meta);
    } else {
        // A row that opens nothing is no control but a line of the page, read with the page as it
        // opens, its words in the order they show.
        if (declaredaccess::role(this) != QAccessible::StaticText) {
            declaredaccess::setRole(this, QAccessible::StaticText);
        }
        QStringList words{row.name};
        if (!row.meta.isEmpty()) {
            words << row.meta;
        }
        words << amountText();
        setAccessibleName(words.join(QStringLiteral(", ")));
        setAccessibleDescription(QString());
    }
    if (row.project) {
        setToolTip(Format::plainToolTip(QStringLiteral("Show ") + row.name));
    } else if (row.serverID && row.projectID) {
        setToolTip(Format::plainToolTip(QStringLiteral("Open ") + row.name));
    } else {
        setToolTip(QString());
    }
    setCursor(row.isInteractive() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    updateGeometry();
    update();
}

QString CostsRowView::amountText() const {
    return coststext::money(row_.monthToDate, currency_);
}

QSize CostsRowView::sizeHint() const {
    QFontMetricsF name(costNameFont());
    QFontMetricsF meta(metaFont());
    // Room for two text lines with 1 between them and 8 above and below. Painting uses the same
    // gap, and rounding up keeps fractional font heights from being cut.
    qreal height = 8 + name.height() + 1 + meta.height() + 8;
    return QSize(320, static_cast<int>(std::ceil(height)));
}

QSize CostsRowView::minimumSizeHint() const {
    // A zero minimum width lets the row shrink with its page, as the texts are elided to fit.
    return QSize(0, sizeHint().height());
}

// The chevron's space is kept even in rows without one, so bars and amounts line up down the list.
// At a width of 400 the bar starts at 212 and the amount runs from 292 to 364.
qreal CostsRowView::trailingStart() const {
    // From the right: padding, chevron, spacing, amount, spacing, share bar.
    return width() - padding - chevronSide - spacing - amountWidth - spacing - shareBarWidth;
}

QRectF CostsRowView::shareTrackRect() const {
    return QRectF(trailingStart(), (height() - 4) / 2.0, shareBarWidth, 4);
}

QRectF CostsRowView::shareFillRect() const {
    QRectF track = shareTrackRect();
    track.setWidth(share_ * shareBarWidth);
    return track;
}

QRectF CostsRowView::amountRect() const {
    return QRectF(trailingStart() + shareBarWidth + spacing, 0, amountWidth, height());
}

bool CostsRowView::hitButton(const QPoint& pos) const {
    // The button base class asks this before it takes a mouse press, so a row that opens nothing
    // emits no click from the mouse.
    return row_.isInteractive() && rect().contains(pos);
}

void CostsRowView::paintEvent(QPaintEvent* event) {
    // Only a row that opens something answers the pointer.
    if (row_.isInteractive()) {
        RowButton::paintEvent(event);
    }
    // Opened after the base painting has finished, as a widget takes one active painter at a time;
    // what follows lands on top of it.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    qreal x = padding;
    if (row_.project) {
        Symbols::paint(painter, QRectF(x + (iconFrame - 13) / 2.0, (height() - 13) / 2.0, 13, 13),
                       QString::fromStdString(row_.project->icon),
                       projectColor(row_.project->color));
        x += iconFrame + spacing;
    }

    QFontMetricsF name(costNameFont());
    QFontMetricsF meta(metaFont());
    // At a width of 400 a project's text starts at 44 and gets 158, while other rows start at 16
    // and get 186. A very narrow row gets 0 rather than a negative width.
    qreal textWidth = std::max<qreal>(0, trailingStart() - spacing - x);
    qreal textHeight = name.height() + 1 + meta.height();
    qreal top = (height() - textHeight) / 2.0;
    painter.setFont(costNameFont());
    painter.setPen(Theme::text());
    painter.drawText(QPointF(x, top + name.ascent()),
                     name.elidedText(row_.name, Qt::ElideRight, textWidth));
    painter.setFont(metaFont());
    painter.setPen(Theme::secondary());
    painter.drawText(QPointF(x, top + name.height() + 1 + meta.ascent()),
                     meta.elidedText(row_.meta, Qt::ElideRight, textWidth));

    rowpaint::drawCapsule(painter, shareTrackRect(), Theme::divider());
    rowpaint::drawCapsule(painter, shareFillRect(), Theme::secondary());

    painter.setFont(costNameFont());
    painter.setPen(Theme::text());
    // An amount too wide for its 72 loses characters at the front, so its end stays readable at
    // the right edge.
    painter.drawText(amountRect(), Qt::AlignRight | Qt::AlignVCenter,
                     name.elidedText(amountText(), Qt::ElideLeft, amountWidth));

    if (row_.isInteractive()) {
        qreal cx = width() - padding - chevronSide;
        Symbols::paint(painter,
                       QRectF(cx, (height() - chevronSide) / 2.0, chevronSide, chevronSide),
                       QStringLiteral("chevron.right"), tertiary());
    }

    if (showsDivider_) {
        rowpaint::drawDivider(painter, rect());
    }
}

}  // namespace corvane
