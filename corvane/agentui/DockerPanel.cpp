/*
 * Builds a fixed column of sections once, then fills, shows or hides them from the latest reading.
 * The constructor and setDocker() both end in refresh(), which reads the time once and passes it
 * to the parts that depend on it. A click on a group header changes no card directly: flip()
 * writes the choice to the store, and the store's change signal leads back to updateCards(). Cards
 * are reused by group id, so cards_ and cardOrder_ must always describe the same set of living
 * widgets.
 */
#include "corvane/agentui/DockerPanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <utility>

#include "corvane/agentui/AgentNotice.h"
#include "corvane/agentui/DockerPanelModel.h"
#include "corvane/agentui/SectionTitle.h"
#include "corvane/kit/Format.h"
#include "corvane/kit/Inset.h"
#include "corvane/kit/PendingRefresh.h"
#include "corvane/kit/Theme.h"
#include "corvane/kit/ThemedLabel.h"

namespace corvane {

namespace {

/// A section header: the caption, a flexible space and a secondary text at 12.
QWidget* dockerHeader(const QString& title, QLabel** trailing, QWidget* parent,
                      const QMargins& margins) {
    // The header owns both labels. The caller gets the right-hand one through `trailing`, to set
    // its text later, and must not delete it.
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

}  // namespace

// The reading is copied, but the store is held by reference and must outlive the panel. Sections
// join the column from top to bottom, and each widget that refresh() touches has to exist before
// the call at the end.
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
    // The margins belong to the box, so hiding the box also removes the gap of 10 below the
    // notice. The layout stays empty until updateNotice() adds something.
    auto* noticeLayout = new QVBoxLayout(noticeBox_);
    noticeLayout->setContentsMargins(16, 0, 16, 10);
    noticeLayout->setSpacing(0);
    column_->addWidget(noticeBox_);

    // 2. The containers header.
    column_->addWidget(
        dockerHeader(QStringLiteral("Containers"), &summary_, this, QMargins(16, 0, 16, 4)));
    // summary_ is set by dockerHeader() above, so it can be used only after that call.
    summary_->setObjectName(QStringLiteral("containersSummary"));

    // 3. The line for an empty list.
    empty_ = new ThemedLabel(QString(), ThemeColor::secondary, Theme::font(13), this);
    empty_->setObjectName(QStringLiteral("noContainers"));
    emptyBox_ = new Inset(empty_, QMargins(16, 0, 16, 0), this);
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
    diskSizes_->setObjectName(QStringLiteral("dockerDiskSizes"));
    diskCard_ = new DockerDiskCard;
    diskCard_->setObjectName(QStringLiteral("dockerDiskCard"));
    disk->addWidget(new Inset(diskCard_, QMargins(16, 0, 16, 0), diskBlock_));
    auto* footnote = new ThemedLabel(
        QStringLiteral("Reclaimable space belongs to images and volumes no container uses, and "
                       "to unused build cache. docker system prune removes it."),
        ThemeColor::secondary, Theme::font(12));
    footnote->setWordWrap(true);
    disk->addWidget(new Inset(footnote, QMargins(16, 6, 16, 0), diskBlock_));
    column_->addWidget(diskBlock_);

    // 6. Volumes.
    volumesBlock_ = new QWidget(this);
    volumesBlock_->setObjectName(QStringLiteral("dockerVolumes"));
    auto* volumes = new QVBoxLayout(volumesBlock_);
    volumes->setContentsMargins(0, 0, 0, 0);
    volumes->setSpacing(0);
    volumes->addWidget(dockerHeader(QStringLiteral("Volumes"), &volumesAge_, volumesBlock_,
                                    QMargins(16, 20, 16, 4)));
    volumesAge_->setObjectName(QStringLiteral("dockerVolumesAge"));
    volumeCard_ = new DockerVolumeCard;
    volumeCard_->setObjectName(QStringLiteral("dockerVolumeCard"));
    volumes->addWidget(new Inset(volumeCard_, QMargins(16, 0, 16, 0), volumesBlock_));
    column_->addWidget(volumesBlock_);

    // 7. A clear strip.
    column_->addSpacing(4);

    // Only the cards read the remembered open states, so a store change skips the other sections.
    // The time is read anew, which means a container may also change its group at this moment.
    refreshWhileShown(this, &store_, &DockerPanelModel::changed,
                      [this] { updateCards(store_.now()); });
    refresh();
}

void DockerPanel::setDocker(const fernhold::Docker& docker) {
    // The comparison only saves a copy; refresh() runs either way, because ages and ranks depend
    // on the time as well.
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

void DockerPanel::refresh() {
    // One time for the whole pass, so the cards and the age of the volumes are judged at the same
    // moment.
    const fernhold::Instant now = store_.now();
    updateNotice();
    summary_->setText(summary());
    const bool none = docker_.containers.empty();
    // With an error and no containers the line is blank, so the panel does not claim that the
    // server has none. The box's visibility follows the list alone.
    empty_->setText(none && !docker_.error ? QStringLiteral("No containers on this server.")
                                           : QString());
    emptyBox_->setVisible(none);
    updateCards(now);
    updateDisk();
    updateVolumes(now);
}

void DockerPanel::updateNotice() {
    const QString error = docker_.error ? QString::fromStdString(*docker_.error) : QString();
    // An unchanged error keeps its widget. A changed one is deleted here and built again below,
    // and a cleared one is only deleted. The pointer must be reset, because the next test relies
    // on it.
    if (notice_ != nullptr && (!docker_.error || notice_->textLabel()->text() != error)) {
        delete notice_;
        notice_ = nullptr;
    }
    if (docker_.error && notice_ == nullptr) {
        notice_ = new AgentNotice(AgentNotice::Kind::warning, error, std::nullopt, std::nullopt,
                                  noticeBox_);
        notice_->setObjectName(QStringLiteral("dockerErrorNotice"));
        noticeBox_->layout()->addWidget(notice_);
    }
    noticeBox_->setVisible(notice_ != nullptr);
}

void DockerPanel::updateCards(fernhold::Instant now) {
    groups_ = DockerGrouping::groups(docker_, now);
    // A copy, so all cards in this pass are judged by the same stored choices.
    const std::map<QString, bool> stored = store_.dockerGroups();
    std::map<QString, DockerGroupCard*> kept;
    std::vector<DockerGroupCard*> order;
    bool cardsChanged = false;
    order.reserve(groups_.size());
    for (const DockerGroup& group : groups_) {
        DockerGroupCard* card = nullptr;
        // A reused card is taken out of cards_, so what remains after the loop belongs to groups
        // that are gone. With cards A and B and the new groups B and C, B is moved over, C is
        // created and A is left to be deleted.
        if (auto found = cards_.find(group.id); found != cards_.end()) {
            card = found->second;
            cards_.erase(found);
        } else {
            cardsChanged = true;
            card = new DockerGroupCard(open_, cardsBox_);
            card->setObjectName(QStringLiteral("dockerGroup:") + group.id);
            // The connection lives as long as the card, while `group` refers into groups_, which
            // the next update replaces; the lambda therefore needs its own copy of the id.
            const QString id = group.id;
            connect(card->header(), &QAbstractButton::clicked, this, [this, id] { flip(id); });
        }
        // Runs for reused cards too, since the members, the open state and the texts that depend
        // on the time may have changed. The time must be the one used for grouping.
        card->setGroup(
            group, DockerGrouping::isExpanded(group, stored, key_, docker_.containers.size(), now),
            now);
        kept.emplace(group.id, card);
        order.push_back(card);
    }
    // The cards of groups that are gone; a deleted widget leaves its layout by itself.
    for (auto& [id, card] : cards_) {
        cardsChanged = true;
        delete card;
    }
    cards_ = std::move(kept);
    // The old order may name cards deleted above (and a new card may have taken the address of
    // one): it is compared only when no card came or went, and never read.
    if (cardsChanged || order != cardOrder_) {
        // The cards that stay leave the layout (a new one is not in it yet) and all come back in
        // the new order.
        for (DockerGroupCard* card : order) {
            // Takes the card out of the layout without deleting it or changing its parent. Adding
            // the cards again then appends them in the new order.
            cardsLayout_->removeWidget(card);
        }
        for (DockerGroupCard* card : order) {
            cardsLayout_->addWidget(card);
            // In Qt a child created after its parent became visible starts hidden, so a new card
            // has to be shown explicitly.
            card->show();
        }
    }
    cardOrder_ = std::move(order);
    cardsBox_->setVisible(!cardOrder_.empty());
}

void DockerPanel::updateDisk() {
    // Set before the early return, so a reading without disk data hides a block that an earlier
    // one had shown. The card keeps its old rows while hidden.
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
    // The age is relative to `now`, so the text can change with an equal reading. Without a
    // measuring time it is cleared, so no old age stays behind.
    volumesAge_->setText(docker_.volumesTime
                             ? QStringLiteral("measured ") +
                                   Format::compactDuration(*docker_.volumesTime, now) +
                                   QStringLiteral(" ago")
                             : QString());
    volumeCard_->setRows(DockerGrouping::volumeRows(docker_));
}

// Reads the state from the card instead of the store, because a group that is open by default has
// no stored entry: its first click has to store false. The card pointer must not be used after the
// store call, since the resulting update may delete cards.
void DockerPanel::flip(const QString& groupId) {
    const auto found = cards_.find(groupId);
    if (found == cards_.end()) {
        return;
    }
    const DockerGroupCard* shown = found->second;
    // The opposite of what the header showed; the store's change redraws the panel.
    store_.setDockerGroup(DockerGrouping::storeKey(key_, groupId), !shown->isExpanded());
}

}  // namespace corvane
