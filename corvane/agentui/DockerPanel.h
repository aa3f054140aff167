#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <map>
#include <vector>

#include "corvane/agentui/DockerCards.h"
#include "corvane/agentui/DockerGrouping.h"
#include "fernhold/agent/Docker.h"
#include "fernhold/support/Instant.h"

class QLabel;
class QVBoxLayout;

namespace corvane {

class AgentNotice;
class DockerPanelModel;
class RowButton;

/// The Docker tab of a server page: the agent's Docker error, the containers in groups (compose
/// projects, standalone, stopped) that remember whether they are open, Docker's disk usage and
/// the volumes. A new reading (`setDocker`) and a change of the remembered groups update it in
/// place. A container row's click calls `open` with the container's name. Its parts by object
/// name: "dockerErrorNotice" while the agent reports a Docker error, "containersSummary",
/// "noContainers", a card per group named "dockerGroup:" and the group's id, "dockerDiskUsage"
/// with "dockerDiskSizes" and "dockerDiskCard", "dockerVolumes" with "dockerVolumesAge" and
/// "dockerVolumeCard".
class DockerPanel final : public QWidget {
    Q_OBJECT

public:
    DockerPanel(const fernhold::Docker& docker, DockerPanelModel& store, QString key,
                std::function<void(const QString& name)> open, QWidget* parent = nullptr);

    /// Shows a new reading, worked out again with the current time even when it equals the shown
    /// one: ages, the 24-hour crash window and so the groups move on with each reading.
    void setDocker(const fernhold::Docker& docker);

private:
    /// The groups as last drawn, in order.
    const std::vector<DockerGroup>& groups() const { return groups_; }
    /// "3 of 5 running".
    QString summary() const;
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
