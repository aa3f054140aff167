#pragma once

#include <QAbstractButton>
#include <QString>
#include <QWidget>

#include <functional>
#include <map>
#include <vector>

#include "corvane/agentui/DockerGrouping.h"
#include "fernhold/agent/Docker.h"
#include "fernhold/support/Instant.h"

class QLabel;
class QVBoxLayout;

namespace corvane {

class AgentNotice;
class ContainerRow;
class DockerPanelModel;
class RowButton;

/// What a group header shows.
struct DockerGroupHeaderLook {
    /// "stop.circle", "square.stack.3d.up" or "shippingbox".
    QString symbol;
    QString name;
    bool compose = false;
    /// "2 need attention"; empty without trouble.
    QString attention;
    /// "2 of 3 running", or the member count alone for the stopped group.
    QString counts;
    bool expanded = false;

    static DockerGroupHeaderLook of(const DockerGroup& group, bool expanded, fernhold::Instant now);

    friend bool operator==(const DockerGroupHeaderLook&, const DockerGroupHeaderLook&) = default;
};

/// The header of a group card: a plain button over the whole header whose click flips the group.
/// The chevron points down while the group is open.
class DockerGroupHeader final : public QAbstractButton {
    Q_OBJECT

public:
    explicit DockerGroupHeader(QWidget* parent = nullptr);

    void setLook(const DockerGroupHeaderLook& look);
    const DockerGroupHeaderLook& look() const { return look_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DockerGroupHeaderLook look_;
};

/// One group on a card: the header and, while open, one row per member that opens the container's
/// page. Rows are kept by container id and updated in place.
class DockerGroupCard final : public QWidget {
    Q_OBJECT

public:
    DockerGroupCard(std::function<void(const QString& name)> open, QWidget* parent = nullptr);

    void setGroup(const DockerGroup& group, bool expanded, fernhold::Instant now);
    const QString& id() const { return id_; }
    bool isExpanded() const { return header_->look().expanded; }
    DockerGroupHeader* header() const { return header_; }
    /// The member rows in order; empty while the group is closed.
    const std::vector<RowButton*>& rows() const { return order_; }
    /// The row of a container id; null when none shows.
    RowButton* row(const QString& containerId) const;
    static ContainerRow* containerOf(const RowButton* row);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    std::function<void(const QString& name)> open_;
    QString id_;
    DockerGroupHeader* header_;
    std::map<QString, RowButton*> rows_;
    std::vector<RowButton*> order_;
};

/// The disk-usage card: four painted lines.
class DockerDiskCard final : public QWidget {
    Q_OBJECT

public:
    explicit DockerDiskCard(QWidget* parent = nullptr);
    void setRows(std::vector<DockerDiskRow> rows);
    const std::vector<DockerDiskRow>& rows() const { return rows_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<DockerDiskRow> rows_;
};

/// The volumes card: one painted line per volume.
class DockerVolumeCard final : public QWidget {
    Q_OBJECT

public:
    explicit DockerVolumeCard(QWidget* parent = nullptr);
    void setRows(std::vector<DockerVolumeRow> rows);
    const std::vector<DockerVolumeRow>& rows() const { return rows_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<DockerVolumeRow> rows_;
};

/// The Docker tab of a server page: the agent's Docker error, the containers in groups (compose
/// projects, standalone, stopped) that remember whether they are open, Docker's disk usage and
/// the volumes. A new reading (`setDocker`) and a change of the remembered groups update it in
/// place. A container row's click calls `open` with the container's name.
class DockerPanel final : public QWidget {
    Q_OBJECT

public:
    DockerPanel(const fernhold::Docker& docker, DockerPanelModel& store, QString key,
                std::function<void(const QString& name)> open, QWidget* parent = nullptr);

    /// Shows a new reading, worked out again with the current time even when it equals the shown
    /// one: ages, the 24-hour crash window and so the groups move on with each reading.
    void setDocker(const fernhold::Docker& docker);
    const fernhold::Docker& docker() const { return docker_; }
    const QString& key() const { return key_; }

    /// "3 of 5 running".
    QString summary() const;
    /// The groups as last drawn, in order.
    const std::vector<DockerGroup>& groups() const { return groups_; }
    /// Whether the group shows its members now.
    bool isExpanded(const DockerGroup& group) const;
    /// Who uses a volume.
    QString users(const fernhold::Docker::Volume& volume) const;

    /// The warning with the agent's Docker error; null without one.
    AgentNotice* errorNotice() const { return notice_; }
    QLabel* summaryLabel() const { return summary_; }
    /// The line under the header when there are no containers (hidden otherwise).
    QLabel* emptyLabel() const { return empty_; }
    /// The cards in order.
    std::vector<DockerGroupCard*> cards() const;
    DockerGroupCard* card(const QString& groupId) const;
    /// The row of a container id in whichever card shows it; null when none does.
    RowButton* row(const QString& containerId) const;
    /// The disk-usage block (hidden without disk usage), its header sizes and its card.
    QWidget* diskBlock() const { return diskBlock_; }
    QLabel* diskSizesLabel() const { return diskSizes_; }
    DockerDiskCard* diskCard() const { return diskCard_; }
    /// The volumes block (hidden without volumes), its header age and its card.
    QWidget* volumesBlock() const { return volumesBlock_; }
    QLabel* volumesAgeLabel() const { return volumesAge_; }
    DockerVolumeCard* volumeCard() const { return volumeCard_; }

private:
    void refresh();
    void updateNotice();
    void updateCards(fernhold::Instant now);
    void updateDisk();
    void updateVolumes(fernhold::Instant now);
    void flip(const QString& groupId);

    fernhold::Docker docker_;
    DockerPanelModel& store_;
    QString key_;
    std::function<void(const QString& name)> open_;
    std::vector<DockerGroup> groups_;

    QVBoxLayout* column_ = nullptr;
    QWidget* noticeBox_ = nullptr;
    AgentNotice* notice_ = nullptr;
    QLabel* summary_ = nullptr;
    QWidget* emptyBox_ = nullptr;
    QLabel* empty_ = nullptr;
    QWidget* cardsBox_ = nullptr;
    QVBoxLayout* cardsLayout_ = nullptr;
    std::map<QString, DockerGroupCard*> cards_;
    std::vector<DockerGroupCard*> cardOrder_;
    QWidget* diskBlock_ = nullptr;
    QLabel* diskSizes_ = nullptr;
    DockerDiskCard* diskCard_ = nullptr;
    QWidget* volumesBlock_ = nullptr;
    QLabel* volumesAge_ = nullptr;
    DockerVolumeCard* volumeCard_ = nullptr;
};

}  // namespace corvane
