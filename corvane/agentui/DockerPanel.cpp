#include "corvane/agentui/DockerPanel.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

#include "corvane/agentui/AgentNotice.h"
#include "corvane/agentui/ContainerRow.h"
#include "corvane/agentui/DockerPanelModel.h"
#include "corvane/agentui/IconTile.h"
#include "corvane/agentui/SectionTitle.h"
#include "corvane/kit/Format.h"
#include "corvane/kit/RowButtonStyle.h"
#include "corvane/kit/Symbols.h"
#include "corvane/kit/Theme.h"
#include "corvane/kit/ThemedLabel.h"

namespace corvane {

namespace {

constexpr qreal dockerCardRadius = 9;
constexpr qreal dockerTileSide = 22;

/// A card's background: the card colour in a rounded rectangle.
void dockerPaintCard(QWidget& widget) {
    QPainter painter(&widget);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::card());
    painter.drawRoundedRect(QRectF(widget.rect()), dockerCardRadius, dockerCardRadius);
}

/// One line of plain text, vertically centred in the rectangle, shortened when it does not fit.
void dockerText(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font,
                const QColor& color, Qt::Alignment alignment,
                Qt::TextElideMode elide = Qt::ElideRight) {
    if (rect.width() <= 0 || text.isEmpty()) {
        return;
    }
    painter.setFont(font);
    painter.setPen(color);
    const QString shown = QFontMetricsF(font).elidedText(text, elide, rect.width());
    painter.drawText(rect, static_cast<int>(alignment | Qt::AlignVCenter | Qt::TextSingleLine),
                     shown);
}

qreal dockerAdvance(const QFont& font, const QString& text) {
    return text.isEmpty() ? 0.0 : std::ceil(QFontMetricsF(font).horizontalAdvance(text));
}

/// A row's bottom divider, inset 10 on both sides.
void dockerBottomDivider(QPainter& painter, const QRectF& row) {
    painter.fillRect(QRectF(row.left() + 10, row.bottom() - 1, row.width() - 20, 1),
                     Theme::divider());
}

/// A box around a widget with margins, so that both show and hide together.
QWidget* dockerInset(QWidget* child, QWidget* parent, const QMargins& margins) {
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(margins);
    layout->setSpacing(0);
    child->setParent(box);
    layout->addWidget(child);
    return box;
}

/// A section header: the caption, a flexible space and a secondary text at 12.
QWidget* dockerHeader(const QString& title, QLabel** trailing, QWidget* parent,
                      const QMargins& margins) {
    auto* header = new QWidget(parent);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(margins);
    row->setSpacing(0);
    row->addWidget(new SectionTitle(title, header), 0, Qt::AlignVCenter);
    row->addStretch(1);
    *trailing = new ThemedLabel(QString(), ThemeColor::secondary, Theme::font(12), header);
    row->addWidget(*trailing, 0, Qt::AlignVCenter);
    return header;
}

const QFont& dockerFont(qreal size, QFont::Weight weight = QFont::Normal) {
    return rowpaint::rowFont(size, weight);
}

}  // namespace

// ---- Group header ----

DockerGroupHeaderLook DockerGroupHeaderLook::of(const DockerGroup& group, bool expanded,
                                                fernhold::Instant now) {
    DockerGroupHeaderLook look;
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
    look.counts = group.stopped ? QString::number(members)
                                : QString::number(group.running()) + QStringLiteral(" of ") +
                                      QString::number(members) + QStringLiteral(" running");
    look.expanded = expanded;
    return look;
}

DockerGroupHeader::DockerGroupHeader(QWidget* parent) : QAbstractButton(parent) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
}

void DockerGroupHeader::setLook(const DockerGroupHeaderLook& look) {
    if (look == look_) {
        return;
    }
    look_ = look;
    setAccessibleName(look_.name);
    update();
}

QSize DockerGroupHeader::sizeHint() const {
    return {300, static_cast<int>(9 + rowpaint::lineHeight(dockerFont(13, QFont::DemiBold)) + 9)};
}

QSize DockerGroupHeader::minimumSizeHint() const {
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
    dockerText(painter, QRectF(right - counts, 0, counts, height), look_.counts, small, secondary,
               Qt::AlignRight);
    right -= counts;
    if (!look_.attention.isEmpty()) {
        const qreal attention = dockerAdvance(small, look_.attention);
        right -= 6;
        dockerText(painter, QRectF(right - attention, 0, attention, height), look_.attention, small,
                   Theme::orange(), Qt::AlignRight);
        right -= attention;
    }
    right -= 6;  // the flexible space's least width

    const QFont& nameFont = dockerFont(13, QFont::DemiBold);
    const QString compose = QStringLiteral("Compose");
    const QFont& composeFont = dockerFont(11);
    const qreal composeWidth = look_.compose ? dockerAdvance(composeFont, compose) + 6 : 0.0;
    const qreal nameWidth =
        std::max<qreal>(0, std::min(dockerAdvance(nameFont, look_.name), right - x - composeWidth));
    dockerText(painter, QRectF(x, 0, nameWidth + 1, height), look_.name, nameFont, Theme::text(),
               Qt::AlignLeft);
    if (look_.compose) {
        const qreal left = x + nameWidth + 6;
        dockerText(painter, QRectF(left, 0, std::max<qreal>(0, right - left), height), compose,
                   composeFont, secondary, Qt::AlignLeft);
    }
}

// ---- Group card ----

DockerGroupCard::DockerGroupCard(std::function<void(const QString& name)> open, QWidget* parent)
    : QWidget(parent), open_(std::move(open)), header_(new DockerGroupHeader(this)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void DockerGroupCard::setGroup(const DockerGroup& group, bool expanded, fernhold::Instant now) {
    id_ = group.id;
    header_->setLook(DockerGroupHeaderLook::of(group, expanded, now));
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
                rows_.erase(found);
                containerOf(row)->setContainer(container, now);
            } else if (kept.find(id) == kept.end()) {
                row = new RowButton(this);
                row->setContent(new ContainerRow(container, now));
                row->setAccessibleName(QString::fromStdString(container.name));
                connect(row, &QAbstractButton::clicked, this, [this, row] {
                    if (open_) {
                        open_(containerOf(row)->shown().name);
                    }
                });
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
    order_ = std::move(order);
    if (order_.size() != before) {
        updateGeometry();
    }
    place();
}

RowButton* DockerGroupCard::row(const QString& containerId) const {
    auto found = rows_.find(containerId);
    return found == rows_.end() ? nullptr : found->second;
}

ContainerRow* DockerGroupCard::containerOf(const RowButton* row) {
    return static_cast<ContainerRow*>(row->content());
}

QSize DockerGroupCard::sizeHint() const {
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
        const int height = row->sizeHint().height();
        row->setGeometry(0, y, width(), height);
        y += height;
    }
}

void DockerGroupCard::paintEvent(QPaintEvent*) {
    dockerPaintCard(*this);
}

// ---- Disk-usage card ----

namespace {

qreal dockerDiskRowHeight() {
    return 7 + std::max(dockerTileSide, rowpaint::lineHeight(dockerFont(13))) + 7;
}

qreal dockerVolumeRowHeight() {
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
}

void DockerDiskCard::setRows(std::vector<DockerDiskRow> rows) {
    dockerTakeRows(*this, rows_, std::move(rows));
}

QSize DockerDiskCard::sizeHint() const {
    return {300, static_cast<int>(std::ceil(dockerDiskRowHeight() * rows_.size()))};
}

void DockerDiskCard::paintEvent(QPaintEvent*) {
    dockerPaintCard(*this);
    QPainter painter(this);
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
        const qreal sizeWidth = std::max<qreal>(52, dockerAdvance(sizeFont, row.size));
        qreal right = width - 10;
        dockerText(painter, QRectF(right - sizeWidth, top, sizeWidth, height), row.size, sizeFont,
                   row.hasSize ? Theme::text() : Theme::secondary(), Qt::AlignRight);
        right -= sizeWidth;
        if (!row.reclaimable.isEmpty()) {
            const QFont& small = dockerFont(12);
            const qreal reclaimable = dockerAdvance(small, row.reclaimable);
            right -= 10;
            dockerText(painter, QRectF(right - reclaimable, top, reclaimable, height),
                       row.reclaimable, small, Theme::secondary(), Qt::AlignRight);
            right -= reclaimable;
        }
        const qreal left = 10 + dockerTileSide + 10;
        dockerText(painter, QRectF(left, top, std::max<qreal>(0, right - 8 - left), height),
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
}

void DockerVolumeCard::setRows(std::vector<DockerVolumeRow> rows) {
    dockerTakeRows(*this, rows_, std::move(rows));
}

QSize DockerVolumeCard::sizeHint() const {
    return {300, static_cast<int>(std::ceil(dockerVolumeRowHeight() * rows_.size()))};
}

void DockerVolumeCard::paintEvent(QPaintEvent*) {
    dockerPaintCard(*this);
    QPainter painter(this);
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
        dockerText(painter, QRectF(right - sizeWidth, top, sizeWidth, height), row.size, sizeFont,
                   Theme::text(), Qt::AlignRight);
        const qreal left = 10 + dockerTileSide + 8;
        const qreal room = std::max<qreal>(0, right - sizeWidth - 6 - left);
        const qreal textTop = top + (height - nameLine - 1 - usersLine) / 2;
        dockerText(painter, QRectF(left, textTop, room, nameLine), row.name, nameFont,
                   Theme::text(), Qt::AlignLeft, Qt::ElideMiddle);
        dockerText(painter, QRectF(left, textTop + nameLine + 1, room, usersLine), row.users,
                   usersFont, Theme::secondary(), Qt::AlignLeft);
        if (row.divider) {
            dockerBottomDivider(painter, line);
        }
        top += height;
    }
}

// ---- Panel ----

DockerPanel::DockerPanel(const fernhold::Docker& docker, DockerPanelModel& store, QString key,
                         std::function<void(const QString& name)> open, QWidget* parent)
    : QWidget(parent),
      docker_(docker),
      store_(store),
      key_(std::move(key)),
      open_(std::move(open)) {
    setObjectName(QStringLiteral("dockerPanelContent"));
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);

    // 1. The agent's error.
    noticeBox_ = new QWidget(this);
    auto* noticeLayout = new QVBoxLayout(noticeBox_);
    noticeLayout->setContentsMargins(16, 0, 16, 10);
    noticeLayout->setSpacing(0);
    column_->addWidget(noticeBox_);

    // 2. The containers header.
    column_->addWidget(
        dockerHeader(QStringLiteral("Containers"), &summary_, this, QMargins(16, 0, 16, 4)));
    summary_->setObjectName(QStringLiteral("containersSummary"));

    // 3. The line for an empty list.
    empty_ = new ThemedLabel(QString(), ThemeColor::secondary, Theme::font(13), this);
    empty_->setObjectName(QStringLiteral("noContainers"));
    emptyBox_ = dockerInset(empty_, this, QMargins(16, 0, 16, 0));
    column_->addWidget(emptyBox_);

    // 4. The group cards.
    cardsBox_ = new QWidget(this);
    cardsLayout_ = new QVBoxLayout(cardsBox_);
    cardsLayout_->setContentsMargins(16, 0, 16, 0);
    cardsLayout_->setSpacing(10);
    column_->addWidget(cardsBox_);

    // 5. Disk usage.
    diskBlock_ = new QWidget(this);
    diskBlock_->setObjectName(QStringLiteral("dockerDiskUsage"));
    auto* disk = new QVBoxLayout(diskBlock_);
    disk->setContentsMargins(0, 0, 0, 0);
    disk->setSpacing(0);
    disk->addWidget(dockerHeader(QStringLiteral("Disk usage"), &diskSizes_, diskBlock_,
                                 QMargins(16, 20, 16, 4)));
    diskCard_ = new DockerDiskCard;
    disk->addWidget(dockerInset(diskCard_, diskBlock_, QMargins(16, 0, 16, 0)));
    auto* footnote = new ThemedLabel(
        QStringLiteral("Reclaimable space belongs to images and volumes no container uses, and "
                       "to unused build cache. docker system prune removes it."),
        ThemeColor::secondary, Theme::font(12));
    footnote->setWordWrap(true);
    disk->addWidget(dockerInset(footnote, diskBlock_, QMargins(16, 6, 16, 0)));
    column_->addWidget(diskBlock_);

    // 6. Volumes.
    volumesBlock_ = new QWidget(this);
    volumesBlock_->setObjectName(QStringLiteral("dockerVolumes"));
    auto* volumes = new QVBoxLayout(volumesBlock_);
    volumes->setContentsMargins(0, 0, 0, 0);
    volumes->setSpacing(0);
    volumes->addWidget(dockerHeader(QStringLiteral("Volumes"), &volumesAge_, volumesBlock_,
                                    QMargins(16, 20, 16, 4)));
    volumeCard_ = new DockerVolumeCard;
    volumes->addWidget(dockerInset(volumeCard_, volumesBlock_, QMargins(16, 0, 16, 0)));
    column_->addWidget(volumesBlock_);

    // 7. A clear strip.
    column_->addSpacing(4);

    connect(&store_, &DockerPanelModel::dockerGroupsChanged, this,
            [this] { updateCards(store_.now()); });
    refresh();
}

void DockerPanel::setDocker(const fernhold::Docker& docker) {
    if (!(docker == docker_)) {
        docker_ = docker;
    }
    // Rows and cards that show the same as before are left alone; only what the passing time
    // changed is redrawn.
    refresh();
}

QString DockerPanel::summary() const {
    return DockerGrouping::summary(docker_);
}

bool DockerPanel::isExpanded(const DockerGroup& group) const {
    return DockerGrouping::isExpanded(group, store_.dockerGroups(), key_, docker_.containers.size(),
                                      store_.now());
}

QString DockerPanel::users(const fernhold::Docker::Volume& volume) const {
    return DockerGrouping::users(volume, docker_);
}

std::vector<DockerGroupCard*> DockerPanel::cards() const {
    return cardOrder_;
}

DockerGroupCard* DockerPanel::card(const QString& groupId) const {
    auto found = cards_.find(groupId);
    return found == cards_.end() ? nullptr : found->second;
}

RowButton* DockerPanel::row(const QString& containerId) const {
    for (DockerGroupCard* card : cardOrder_) {
        if (RowButton* found = card->row(containerId)) {
            return found;
        }
    }
    return nullptr;
}

void DockerPanel::refresh() {
    const fernhold::Instant now = store_.now();
    updateNotice();
    summary_->setText(summary());
    const bool none = docker_.containers.empty();
    empty_->setText(none && !docker_.error ? QStringLiteral("No containers on this server.")
                                           : QString());
    emptyBox_->setVisible(none);
    updateCards(now);
    updateDisk();
    updateVolumes(now);
}

void DockerPanel::updateNotice() {
    const QString error = docker_.error ? QString::fromStdString(*docker_.error) : QString();
    if (notice_ != nullptr && (!docker_.error || notice_->textLabel()->text() != error)) {
        delete notice_;
        notice_ = nullptr;
    }
    if (docker_.error && notice_ == nullptr) {
        notice_ = new AgentNotice(AgentNotice::Kind::warning, error, std::nullopt, std::nullopt,
                                  noticeBox_);
        noticeBox_->layout()->addWidget(notice_);
    }
    noticeBox_->setVisible(notice_ != nullptr);
}

void DockerPanel::updateCards(fernhold::Instant now) {
    groups_ = DockerGrouping::groups(docker_, now);
    const std::map<QString, bool>& stored = store_.dockerGroups();
    std::map<QString, DockerGroupCard*> kept;
    std::vector<DockerGroupCard*> order;
    order.reserve(groups_.size());
    for (const DockerGroup& group : groups_) {
        DockerGroupCard* card = nullptr;
        if (auto found = cards_.find(group.id); found != cards_.end()) {
            card = found->second;
            cards_.erase(found);
        } else {
            card = new DockerGroupCard(open_, cardsBox_);
            const QString id = group.id;
            connect(card->header(), &QAbstractButton::clicked, this, [this, id] { flip(id); });
        }
        card->setGroup(
            group, DockerGrouping::isExpanded(group, stored, key_, docker_.containers.size(), now),
            now);
        kept.emplace(group.id, card);
        order.push_back(card);
    }
    for (auto& [id, card] : cards_) {
        delete card;
    }
    cards_ = std::move(kept);
    if (order != cardOrder_) {
        for (DockerGroupCard* card : cardOrder_) {
            if (cards_.find(card->id()) != cards_.end()) {
                cardsLayout_->removeWidget(card);
            }
        }
        for (DockerGroupCard* card : order) {
            cardsLayout_->addWidget(card);
            card->show();
        }
    }
    cardOrder_ = std::move(order);
    cardsBox_->setVisible(!cardOrder_.empty());
}

void DockerPanel::updateDisk() {
    diskBlock_->setVisible(docker_.disk.has_value());
    if (!docker_.disk) {
        return;
    }
    diskSizes_->setText(DockerGrouping::diskSizes(*docker_.disk));
    diskCard_->setRows(DockerGrouping::diskRows(*docker_.disk));
}

void DockerPanel::updateVolumes(fernhold::Instant now) {
    volumesBlock_->setVisible(!docker_.volumes.empty());
    if (docker_.volumes.empty()) {
        return;
    }
    volumesAge_->setText(docker_.volumesTime
                             ? QStringLiteral("measured ") +
                                   Format::compactDuration(*docker_.volumesTime, now) +
                                   QStringLiteral(" ago")
                             : QString());
    volumeCard_->setRows(DockerGrouping::volumeRows(docker_));
}

void DockerPanel::flip(const QString& groupId) {
    DockerGroupCard* shown = card(groupId);
    if (shown == nullptr) {
        return;
    }
    // The opposite of what the header showed; the store's change redraws the panel.
    store_.setDockerGroup(key_ + QLatin1Char('|') + groupId, !shown->isExpanded());
}

}  // namespace corvane
