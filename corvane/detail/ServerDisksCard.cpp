/*
 * Shows the planned disk rows as widgets and keeps them in step with the page's state. Each
 * connected signal leads to refresh, which plans the rows anew, finds the existing widget for a
 * row by its key, hands changed rows to DiskRow::set and refills the layout only when the sequence
 * of widgets differs. A DiskRow builds its parts once and afterwards only changes their content.
 */
#include "corvane/detail/ServerDisksCard.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <optional>

#include "corvane/agentui/UsageBar.h"
#include "corvane/detail/FactLine.h"
#include "corvane/detail/ServerPageState.h"
#include "corvane/kit/Card.h"
#include "corvane/kit/FollowAppearance.h"
#include "corvane/kit/SymbolView.h"
#include "corvane/kit/ThemedLabel.h"
#include "corvane/kit/access/FigureAccessibility.h"

namespace corvane {

// ---- DiskRow ----

DiskRow::DiskRow(const serverdisks::Row& row, QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 8, 10, 8);
    column->setSpacing(6);

    // The inner layouts start without a parent; addLayout hands them to the outer one further
    // down.
    auto* line = new QHBoxLayout;
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    auto* iconFrame = new QWidget(this);
    iconFrame->setFixedWidth(18);
    auto* framed = new QHBoxLayout(iconFrame);
    framed->setContentsMargins(0, 0, 0, 0);
    icon_ = new SymbolView(
        row.icon, 15, [] { return Theme::secondary(); }, iconFrame);
    framed->addWidget(icon_, 0, Qt::AlignCenter);
    line->addWidget(iconFrame);

    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(1);
    auto* nameRow = new QHBoxLayout;
    nameRow->setContentsMargins(0, 0, 0, 0);
    nameRow->setSpacing(6);
    name_ = new FactLine(ThemeColor::text, Theme::font(13, QFont::DemiBold), this);
    name_->setObjectName(QStringLiteral("diskName"));
    name_->setElideMode(Qt::ElideMiddle);
    // The name gives way, but not below what it needs while there is room.
    name_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    nameRow->addWidget(name_, 0);
    readOnly_ =
        new ThemedLabel(QStringLiteral("read-only"), ThemeColor::red, Theme::font(11), this);
    readOnly_->setObjectName(QStringLiteral("diskReadOnly"));
    nameRow->addWidget(readOnly_, 0, Qt::AlignVCenter);
    nameRow->addStretch(1);
    texts->addLayout(nameRow);
    meta_ = new FactLine(ThemeColor::secondary, Theme::font(11), this);
    meta_->setObjectName(QStringLiteral("diskMeta"));
    texts->addWidget(meta_);
    line->addLayout(texts, 1);

    figure_ = new FactLine(ThemeColor::text, Theme::font(13, QFont::DemiBold), this);
    figure_->setObjectName(QStringLiteral("diskFigure"));
    figure_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    line->addWidget(figure_, 0, Qt::AlignVCenter);
    column->addLayout(line);

    bar_ = new UsageBar(
        0, [] { return Theme::green(); }, this);
    bar_->setObjectName(QStringLiteral("diskBar"));
    auto* barLine = new QHBoxLayout;
    // 28 is the icon frame's 18 plus the line's spacing of 10, so the bar starts level with the
    // name.
    barLine->setContentsMargins(28, 0, 0, 0);
    barLine->addWidget(bar_);
    column->addLayout(barLine);

    // paintEvent draws the hairline with a theme colour, so a change of appearance needs a
    // repaint.
    followAppearance(this, [this] { update(); });
    // Heard as one line: the disk's name, its mark, its figure, then the line under the name.
    figureaccess::exportFigure(this, {name_, readOnly_, figure_, meta_});
    set(row);
}

// Also runs as the constructor's last step, so every part must exist by then. The whole row is
// stored because ServerDisksCard::refresh compares against it and paintEvent reads its divider.
void DiskRow::set(const serverdisks::Row& row) {
    row_ = row;
    icon_->setName(row.icon);
    if (name_->text() != row.name) {
        name_->setText(row.name);
    }
    if (meta_->text() != row.meta) {
        meta_->setText(row.meta);
    }
    readOnly_->setVisible(row.usage && row.usage->readOnly);

    QString figure;
    // The agent's reading wins over the provider's size. A row can switch between the two, from
    // "12 GB of 38 GB" to "40 GB" when the reading goes away, so both branches set font and
    // colour. With neither, the figure stays empty and is hidden below.
    if (row.usage) {
        figure = serverdisks::usageText(*row.usage);
        figure_->setFont(Theme::font(12, QFont::DemiBold));
        figure_->setColour(serverdisks::usageColor(*row.usage));
    } else if (row.size) {
        figure = serverdisks::sizeText(*row.size);
        figure_->setFont(Theme::font(13, QFont::DemiBold));
        figure_->setColour(ThemeColor::text);
    }
    if (figure_->text() != figure) {
        figure_->setText(figure);
    }
    figure_->setVisible(!figure.isEmpty());

    if (row.usage) {
        bar_->setFraction(serverdisks::fill(*row.usage));
        const ThemeColor colour = serverdisks::barColor(*row.usage);
        // Captures the theme role rather than a finished colour, so each call of the lambda looks
        // the colour up anew.
        bar_->setColor([colour] { return Theme::color(colour); });
    }
    bar_->setVisible(row.usage.has_value());
    figureaccess::update(this);
    update();
}

void DiskRow::paintEvent(QPaintEvent*) {
    if (!row_.divider) {
        return;
    }
    QPainter painter(this);
    painter.fillRect(QRect(10, height() - 1, width() - 20, 1), Theme::divider());
}

// ---- ServerDisksCard ----

ServerDisksCard::ServerDisksCard(ServerPageState& state, QWidget* parent)
    : QWidget(parent), state_(state) {
    setObjectName(QStringLiteral("disksCard"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    // One loop can connect all three because the signals share one type. state_ is held by
    // reference, so the state must outlive the card.
    for (auto signal : {&ServerPageState::serverChanged, &ServerPageState::agentChanged,
                        &ServerPageState::projectDataChanged}) {
        connect(&state_, signal, this, &ServerDisksCard::refresh);
    }
    followAppearance(this, [this] { update(); });
    // The signals tell only of later changes; this call makes the first rows.
    refresh();
}

void ServerDisksCard::refresh() {
    const std::vector<fernhold::Volume>& volumes = state_.volumes();
    // Without a snapshot plan gets an empty disk list and gives just the local disk and the
    // volumes, with sizes but no usage.
    const std::optional<fernhold::AgentSnapshot> snapshot = state_.snapshot();
    const std::vector<serverdisks::Row> planned = serverdisks::plan(
        state_.server(), volumes, snapshot ? snapshot->disks : std::vector<serverdisks::Disk>{});

    std::map<QString, DiskRow*> kept;
    std::vector<DiskRow*> order;
    for (const serverdisks::Row& row : planned) {
        DiskRow* widget = nullptr;
        // A widget found again leaves byKey_, so after the loop byKey_ holds just the rows that
        // are no longer planned. This needs the keys within one plan to be distinct, as kept takes
        // one widget per key.
        if (auto found = byKey_.find(row.key); found != byKey_.end()) {
            widget = found->second;
            byKey_.erase(found);
            if (widget->row() != row) {
                widget->set(row);
            }
        } else {
            widget = new DiskRow(row, this);
            widget->setObjectName(QStringLiteral("diskRow"));
        }
        kept.emplace(row.key, widget);
        order.push_back(widget);
    }
    // Deleting a widget also takes it out of the layout.
    for (auto& [key, gone] : byKey_) {
        delete gone;
    }
    byKey_ = std::move(kept);
    // Comparing addresses is enough: new rows were created before the old ones were deleted, so
    // none can have taken over an old row's address.
    if (order != order_) {
        // addWidget appends, so all rows come out before they go back in plan order. For a new
        // row, not yet in the layout, removeWidget does nothing.
        for (DiskRow* widget : order) {
            column_->removeWidget(widget);
        }
        for (DiskRow* widget : order) {
            column_->addWidget(widget);
        }
        order_ = std::move(order);
    }
}

void ServerDisksCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    Card::paintSurface(painter, QRectF(rect()));
}

}  // namespace corvane
