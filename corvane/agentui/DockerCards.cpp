/*
 * Draws the Docker panel's cards: a group of containers under a header that shows whether it is
 * open, the disk usage, and the volumes. The group card builds real child widgets, one button per
 * container, and reuses them by container id from one setGroup() to the next. The disk and volume
 * cards have no child widgets; they hold plain rows, paint them in a loop and export the same
 * texts to screen readers. In each card the height asked for in sizeHint() and the positions used
 * later come from the same row heights, so these have to change together.
 */
#include "corvane/agentui/DockerCards.h"

#include <QFontMetricsF>
#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <utility>

#include "corvane/agentui/ContainerRow.h"
#include "corvane/agentui/IconTile.h"
#include "corvane/kit/Card.h"
#include "corvane/kit/RowButtonStyle.h"
#include "corvane/kit/Symbols.h"
#include "corvane/kit/Theme.h"
#include "corvane/kit/access/DeclaredAccessibility.h"
#include "corvane/kit/access/FigureAccessibility.h"
#include "corvane/kit/access/KeyboardStop.h"

namespace corvane {

namespace {

constexpr qreal dockerTileSide = 22;

// Rounded up to whole pixels, so that a box of this width is not narrower than its text. An empty
// text takes no room.
qreal dockerAdvance(const QFont& font, const QString& text) {
    return text.isEmpty() ? 0.0 : std::ceil(QFontMetricsF(font).horizontalAdvance(text));
}

/// A row's bottom divider, inset 10 on both sides.
void dockerBottomDivider(QPainter& painter, const QRectF& row) {
    // Lies in the row's last pixel, so it adds nothing to the row's height. QRectF::bottom() is
    // top plus height, without the offset of one that QRect has.
    painter.fillRect(QRectF(row.left() + 10, row.bottom() - 1, row.width() - 20, 1),
                     Theme::divider());
}

// Hands on the reference from rowFont(). The paint methods hold several of these at once, so an
// earlier one has to stay valid while others are fetched.
const QFont& dockerFont(qreal size, QFont::Weight weight = QFont::Normal) {
    return rowpaint::rowFont(size, weight);
}

}  // namespace

// ---- Group header ----

DockerGroupHeaderLook DockerGroupHeaderLook::of(const DockerGroup& group, bool expanded,
                                                fernhold::Instant now) {
    DockerGroupHeaderLook look;
    // Stopped is tested first, so a stopped group shows the stop symbol even when it is a Compose
    // group.
    look.symbol = group.stopped   ? QStringLiteral("stop.circle")
                  : group.compose ? QStringLiteral("square.stack.3d.up")
                                  : QStringLiteral("shippingbox");
    look.name = group.name;
    look.compose = group.compose;
    const int troubled = group.troubled(now);
    if (troubled > 0) {
        look.attention = QString::number(troubled) + QStringLiteral(" need attention");
    }
    const auto members = static_cast<qsizetype>(group.containers.size());
    // Five containers with three running give "3 of 5 running"; a stopped group shows just its
    // number of members, "5".
    look.counts = group.stopped ? QString::number(members)
                                : QString::number(group.running()) + QStringLiteral(" of ") +
                                      QString::number(members) + QStringLiteral(" running");
    look.expanded = expanded;
    return look;
}

DockerGroupHeader::DockerGroupHeader(QWidget* parent) : QAbstractButton(parent) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    makeKeyboardStop(this);
    setCursor(Qt::PointingHandCursor);
}

void DockerGroupHeader::setLook(const DockerGroupHeaderLook& look) {
    // Spares the repaint and the screen reader's update when a refresh brings nothing new.
    if (look == look_) {
        return;
    }
    look_ = look;
    // The group's title and what it counts, and whether it is open.
    QStringList spoken{look_.name};
    if (!look_.attention.isEmpty()) {
        spoken << look_.attention;
    }
    spoken << look_.counts;
    setAccessibleName(spoken.join(QStringLiteral(", ")));
    declaredaccess::setState(this, {.expanded = look_.expanded});
    update();
}

QSize DockerGroupHeader::sizeHint() const {
    return {300, static_cast<int>(9 + rowpaint::lineHeight(dockerFont(13, QFont::DemiBold)) + 9)};
}

QSize DockerGroupHeader::minimumSizeHint() const {
    // No least width: the layout may squeeze the header, and paintEvent() then lets the name
    // shrink down to nothing.
    return {0, sizeHint().height()};
}

void DockerGroupHeader::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal height = this->height();
    const QColor secondary = Theme::secondary();
    qreal x = 10;

    // The chevron in a box 12 wide, turned a quarter while the group is open.
    const qreal chevron = 10;
    painter.save();
    // Moves the origin to the middle of the chevron's box, so that the rotation turns the symbol
    // on the spot, from pointing right to pointing down. restore() undoes both for the drawing
    // that follows.
    painter.translate(x + 6, height / 2);
    if (look_.expanded) {
        painter.rotate(90);
    }
    Symbols::paint(painter, QRectF(-chevron / 2, -chevron / 2, chevron, chevron),
                   QStringLiteral("chevron.right"), secondary);
    painter.restore();
    x += 12 + 6;

    const qreal symbol = 13;
    Symbols::paint(painter, QRectF(x, (height - symbol) / 2, symbol, symbol), look_.symbol,
                   secondary);
    x += symbol + 6;

    // The trailing texts first, so that the name gives way to them.
    qreal right = width() - 10;
    const QFont& small = dockerFont(12);
    const qreal counts = dockerAdvance(small, look_.counts);
    rowpaint::drawPlain(painter, QRectF(right - counts, 0, counts, height), look_.counts, small,
                        secondary, Qt::AlignRight);
    right -= counts;
    if (!look_.attention.isEmpty()) {
        const qreal attention = dockerAdvance(small, look_.attention);
        right -= 6;
        rowpaint::drawPlain(painter, QRectF(right - attention, 0, attention, height),
                            look_.attention, small, dockerCardInk(ThemeColor::orange, this),
                            Qt::AlignRight);
        right -= attention;
    }
    // At width 300, counts 90 wide and an attention text 80 wide leave 290 - 90 - 6 - 80 - 6 = 108
    // as the right end for the name, which starts at 10 + 18 + 19 = 47.
    right -= 6;  // the flexible space's least width

    const QFont& nameFont = dockerFont(13, QFont::DemiBold);
    const QString compose = QStringLiteral("Compose");
    const QFont& composeFont = dockerFont(11);
    // Set aside before the name is measured, so that a long name shortens rather than pushing the
    // word "Compose" into the trailing texts.
    const qreal composeWidth = look_.compose ? dockerAdvance(composeFont, compose) + 6 : 0.0;
    const qreal nameWidth =
        std::max<qreal>(0, std::min(dockerAdvance(nameFont, look_.name), right - x - composeWidth));
    rowpaint::drawPlain(painter, QRectF(x, 0, nameWidth + 1, height), look_.name, nameFont,
                        Theme::text(), Qt::AlignLeft);
    if (look_.compose) {
        const qreal left = x + nameWidth + 6;
        rowpaint::drawPlain(painter, QRectF(left, 0, std::max<qreal>(0, right - left), height),
                            compose, composeFont, secondary, Qt::AlignLeft);
    }
}

// ---- Group card ----

DockerGroupCard::DockerGroupCard(std::function<void(const QString& name)> open, QWidget* parent)
    : QWidget(parent), open_(std::move(open)), header_(new DockerGroupHeader(this)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// Matches the rows to the group by container id. Known rows move from rows_ to kept, unknown ids
// get a new button, and what remains in rows_ is deleted. With rows A, B, C and a group C, A, D,
// the rows of C and A are reused, D is created and B deleted, and order_ becomes C, A, D. Reuse
// keeps a row's widget, and with it its keyboard focus, across refreshes. A collapsed group keeps
// no rows at all.
void DockerGroupCard::setGroup(const DockerGroup& group, bool expanded, fernhold::Instant now) {
    id_ = group.id;
    header_->setLook(DockerGroupHeaderLook::of(group, expanded, now));
    // Taken before order_ is replaced, to tell at the end whether the card's height changes.
    const std::size_t before = order_.size();
    std::vector<RowButton*> order;
    if (expanded) {
        order.reserve(group.containers.size());
        std::map<QString, RowButton*> kept;
        for (const fernhold::Docker::Container& container : group.containers) {
            const QString id = QString::fromStdString(container.id);
            RowButton* row = nullptr;
            if (auto found = rows_.find(id); found != rows_.end()) {
                row = found->second;
                // Taking the entry out does two things: it saves the row from the deletion below,
                // and it makes a second container with the same id miss here. That duplicate is
                // then found in kept, row stays null and it is skipped, so no button enters order
                // twice.
                rows_.erase(found);
                containerOf(row)->setContainer(container, now);
                // Told to a screen reader only when the line changed.
                if (row->accessibleName() != containerOf(row)->accessibleName()) {
                    row->setAccessibleName(containerOf(row)->accessibleName());
                }
            } else if (kept.find(id) == kept.end()) {
                row = new RowButton(this);
                // The content has to be in place before containerOf() is used on this row.
                row->setContent(new ContainerRow(container, now));
                // The row reads as the line it holds.
                row->setAccessibleName(containerOf(row)->accessibleName());
                declaredaccess::combineChildren(row);
                makeKeyboardStop(row);
                // The name is read at the click, not captured here, because a reused row may show
                // another name by then.
                connect(row, &QAbstractButton::clicked, this, [this, row] {
                    if (open_) {
                        open_(containerOf(row)->shown().name);
                    }
                });
                // Needed when the card is already on screen, as children added later start hidden.
                row->show();
            }
            if (row != nullptr) {
                kept.emplace(id, row);
                order.push_back(row);
            }
        }
        // What is left belongs to containers that are gone.
        for (auto& [id, row] : rows_) {
            delete row;
        }
        rows_ = std::move(kept);
    } else {
        for (auto& [id, row] : rows_) {
            delete row;
        }
        rows_.clear();
    }
    // Until here order_ may still point to rows deleted above, so nothing before this line may
    // walk it, neither sizeHint() nor place().
    order_ = std::move(order);
    // Only a different number of rows asks the layout for a new size; a mere change of order does
    // not.
    if (order_.size() != before) {
        updateGeometry();
    }
    // Runs even when the number of rows is unchanged, since new or reordered rows need their
    // positions and no resize event may follow.
    place();
}

// Null for an unknown id, and for every id while the group is collapsed, since its rows are then
// gone. The card owns the button and deletes it when its container leaves the group.
RowButton* DockerGroupCard::row(const QString& containerId) const {
    auto found = rows_.find(containerId);
    return found == rows_.end() ? nullptr : found->second;
}

ContainerRow* DockerGroupCard::containerOf(const RowButton* row) {
    // The cast is unchecked. It holds because setGroup() is where rows are made, and it gives each
    // a ContainerRow as content.
    return static_cast<ContainerRow*>(row->content());
}

QSize DockerGroupCard::sizeHint() const {
    // Sums the same heights that place() stacks, so at this height the last row ends at the card's
    // lower edge.
    int height = header_->sizeHint().height();
    for (const RowButton* row : order_) {
        height += row->sizeHint().height();
    }
    return {300, height};
}

QSize DockerGroupCard::minimumSizeHint() const {
    return {0, sizeHint().height()};
}

void DockerGroupCard::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

void DockerGroupCard::place() {
    int y = header_->sizeHint().height();
    header_->setGeometry(0, 0, width(), y);
    for (RowButton* row : order_) {
        // Rows are stacked in the group's order from order_; rows_ is sorted by id and would give
        // another sequence.
        const int height = row->sizeHint().height();
        row->setGeometry(0, y, width(), height);
        y += height;
    }
}

void DockerGroupCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    Card::paintSurface(painter, QRectF(rect()));
}

// ---- Disk-usage card ----

namespace {

qreal dockerDiskRowHeight() {
    // A text line of up to 22 leaves the tile to decide, and the row is 7 + 22 + 7 = 36 high.
    return 7 + std::max(dockerTileSide, rowpaint::lineHeight(dockerFont(13))) + 7;
}

qreal dockerVolumeRowHeight() {
    // Name line, a gap of 1 and the users' line: heights of 16 and 14 give 31, so the row is 7 +
    // 31 + 7 = 45 high. paintEvent() centres the texts with the same gap.
    const qreal lines = rowpaint::lineHeight(dockerFont(13, QFont::Medium)) + 1 +
                        rowpaint::lineHeight(dockerFont(11));
    return 7 + std::max(dockerTileSide, lines) + 7;
}

/// Takes a card's new rows: a repaint when they differ, a new size too when their number does.
template <typename Row>
void dockerTakeRows(QWidget& card, std::vector<Row>& held, std::vector<Row> rows) {
    if (rows == held) {
        return;
    }
    // Compared before held is overwritten, as the old number is lost afterwards.
    const bool resized = rows.size() != held.size();
    held = std::move(rows);
    if (resized) {
        card.updateGeometry();
    }
    card.update();
}

}  // namespace

DockerDiskCard::DockerDiskCard(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Starts with no lines, so the card is known to screen readers before its first rows arrive.
    figureaccess::exportLines(this, {});
}

void DockerDiskCard::setRows(std::vector<DockerDiskRow> rows) {
    dockerTakeRows(*this, rows_, std::move(rows));
    // Heard as drawn, left to right: the title, what is reclaimable, the size.
    QList<QStringList> lines;
    // Reads rows_, since the parameter has been moved from.
    for (const DockerDiskRow& row : rows_) {
        lines.append({row.title, row.reclaimable, row.size});
    }
    figureaccess::exportLines(this, lines);
}

QSize DockerDiskCard::sizeHint() const {
    // Rounded up once for the whole card, not per row, because paintEvent() also adds up unrounded
    // heights. Without rows the height is 0.
    return {300, static_cast<int>(std::ceil(dockerDiskRowHeight() * rows_.size()))};
}

void DockerDiskCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    Card::paintSurface(painter, QRectF(rect()));
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal height = dockerDiskRowHeight();
    const qreal width = this->width();
    qreal top = 0;
    for (const DockerDiskRow& row : rows_) {
        const QRectF line(0, top, width, height);
        IconTile::paintTile(
            painter,
            QRectF(10, top + (height - dockerTileSide) / 2, dockerTileSide, dockerTileSide),
            row.symbol, Theme::system(row.tint));
        // From the right: the size in a box at least 52 wide, then the reclaimable text.
        const QFont& sizeFont = dockerFont(13, row.hasSize ? QFont::DemiBold : QFont::Normal);
        // The least width of 52 lines up the reclaimable texts of rows with short sizes; a wider
        // size pushes its own row's text to the left.
        const qreal sizeWidth = std::max<qreal>(52, dockerAdvance(sizeFont, row.size));
        qreal right = width - 10;
        rowpaint::drawPlain(painter, QRectF(right - sizeWidth, top, sizeWidth, height), row.size,
                            sizeFont, row.hasSize ? Theme::text() : Theme::secondary(),
                            Qt::AlignRight);
        right -= sizeWidth;
        if (!row.reclaimable.isEmpty()) {
            const QFont& small = dockerFont(12);
            const qreal reclaimable = dockerAdvance(small, row.reclaimable);
            right -= 10;
            rowpaint::drawPlain(painter, QRectF(right - reclaimable, top, reclaimable, height),
                                row.reclaimable, small, Theme::secondary(), Qt::AlignRight);
            right -= reclaimable;
        }
        const qreal left = 10 + dockerTileSide + 10;
        rowpaint::drawPlain(painter,
                            QRectF(left, top, std::max<qreal>(0, right - 8 - left), height),
                            row.title, dockerFont(13), Theme::text(), Qt::AlignLeft);
        if (row.divider) {
            dockerBottomDivider(painter, line);
        }
        top += height;
    }
}

// ---- Volumes card ----

DockerVolumeCard::DockerVolumeCard(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    figureaccess::exportLines(this, {});
}

void DockerVolumeCard::setRows(std::vector<DockerVolumeRow> rows) {
    dockerTakeRows(*this, rows_, std::move(rows));
    // Heard as drawn: the name, the size beside it, who uses it under the name; the whole name,
    // which the card may shorten in its middle.
    QList<QStringList> lines;
    // Goes through rows_, as the parameter was handed over above.
    for (const DockerVolumeRow& row : rows_) {
        lines.append({row.name, row.size, row.users});
    }
    figureaccess::exportLines(this, lines);
}

QSize DockerVolumeCard::sizeHint() const {
    return {300, static_cast<int>(std::ceil(dockerVolumeRowHeight() * rows_.size()))};
}

void DockerVolumeCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    Card::paintSurface(painter, QRectF(rect()));
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal height = dockerVolumeRowHeight();
    const qreal width = this->width();
    const QFont& nameFont = dockerFont(13, QFont::Medium);
    const QFont& usersFont = dockerFont(11);
    const QFont& sizeFont = dockerFont(13, QFont::DemiBold);
    const qreal nameLine = rowpaint::lineHeight(nameFont);
    const qreal usersLine = rowpaint::lineHeight(usersFont);
    qreal top = 0;
    for (const DockerVolumeRow& row : rows_) {
        const QRectF line(0, top, width, height);
        IconTile::paintTile(
            painter,
            QRectF(10, top + (height - dockerTileSide) / 2, dockerTileSide, dockerTileSide),
            QStringLiteral("cylinder.fill"), Theme::system(SystemColor::orange));
        const qreal sizeWidth = dockerAdvance(sizeFont, row.size);
        const qreal right = width - 10;
        rowpaint::drawPlain(painter, QRectF(right - sizeWidth, top, sizeWidth, height), row.size,
                            sizeFont, Theme::text(), Qt::AlignRight);
        const qreal left = 10 + dockerTileSide + 8;
        // The name and the users' text share this room. At width 300 with a size 60 wide it is 290
        // - 60 - 6 - 40 = 184, and it stops at 0 on a very narrow card.
        const qreal room = std::max<qreal>(0, right - sizeWidth - 6 - left);
        const qreal textTop = top + (height - nameLine - 1 - usersLine) / 2;
        // Eliding in the middle keeps both ends of a long name, so names that differ only in their
        // endings can still be told apart.
        rowpaint::drawElided(painter, QRectF(left, textTop, room, nameLine), row.name, nameFont,
                             Theme::text(), Qt::AlignLeft, Qt::ElideMiddle);
        rowpaint::drawPlain(painter, QRectF(left, textTop + nameLine + 1, room, usersLine),
                            row.users, usersFont, Theme::secondary(), Qt::AlignLeft);
        if (row.divider) {
            dockerBottomDivider(painter, line);
        }
        top += height;
    }
}

}  // namespace corvane
