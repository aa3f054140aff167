#pragma once

// How the Docker panel orders and words what the agent reports: which containers are stopped,
// the groups and their order, which groups are open, who uses a volume, the volume order and the
// disk-usage lines. Pure functions: the time is passed in.

#include <QList>
#include <QString>

#include <cstddef>
#include <map>
#include <optional>
#include <vector>

#include "corvane/kit/Theme.h"
#include "fernhold/agent/Docker.h"
#include "fernhold/support/Instant.h"

namespace corvane {

/// One container group as the panel lists it.
struct DockerGroup {
    /// "project:" and the compose project ("project:" alone for the standalone group), or
    /// "stopped".
    QString id;
    /// The compose project, "Standalone" or "Stopped".
    QString name;
    /// A group of a named compose project.
    bool compose = false;
    /// The group of stopped containers.
    bool stopped = false;
    /// The members in display order.
    std::vector<fernhold::Docker::Container> containers;

    /// Members in state "running".
    int running() const;
    /// Members that need attention at that time (rank 0).
    int troubled(fernhold::Instant now) const;

    friend bool operator==(const DockerGroup&, const DockerGroup&) = default;
};

/// One line of the disk-usage card.
struct DockerDiskRow {
    QString symbol;
    QString title;
    SystemColor tint = SystemColor::gray;
    /// "1.2 GB reclaimable"; empty when there is nothing to reclaim or the line has no such part.
    QString reclaimable;
    /// The size, or "None" when it is 0 or less.
    QString size;
    /// False for "None": drawn regular in the secondary colour instead of semibold.
    bool hasSize = false;
    bool divider = false;

    friend bool operator==(const DockerDiskRow&, const DockerDiskRow&) = default;
};

/// One line of the volumes card.
struct DockerVolumeRow {
    QString name;
    QString users;
    /// The size, or "-" when the agent reports a negative one.
    QString size;
    bool divider = false;

    friend bool operator==(const DockerVolumeRow&, const DockerVolumeRow&) = default;
};

namespace DockerGrouping {

/// Containers of a server with this many or more show only troubled groups open by default.
constexpr std::size_t manyContainers = 13;

/// True for a container that is not running and needs no attention: it goes to the stopped group.
bool isStopped(const fernhold::Docker::Container& container, fernhold::Instant now);

/// "3 of 5 running".
QString summary(const fernhold::Docker& docker);

/// The compose groups by project (the standalone group among them under "~"), then the stopped
/// group when any container is stopped. Texts compare by the code points of their composed form.
std::vector<DockerGroup> groups(const fernhold::Docker& docker, fernhold::Instant now);

/// What names and project keys are ordered by, compared with `<`: the code points of their
/// canonical composed form.
QList<uint> nameOrder(const QString& text);

/// The key of a group's open state in the agent store: the server key, "|" and the group's id.
QString storeKey(const QString& serverKey, const QString& groupId);

/// Whether a group shows its members: the stored choice, else open when it has trouble or, for a
/// group other than the stopped one, when the server has fewer than `manyContainers` containers.
bool isExpanded(const DockerGroup& group, const std::map<QString, bool>& stored,
                const QString& serverKey, std::size_t containerCount, fernhold::Instant now);

/// The disk-usage header: "12 GB · 3 GB reclaimable".
QString diskSizes(const fernhold::Docker::DiskUsage& disk);

/// The four lines of the disk-usage card: images, volumes, build cache and container layers.
std::vector<DockerDiskRow> diskRows(const fernhold::Docker::DiskUsage& disk);

/// The lines of the volumes card: the volumes by size, largest first (equal sizes in the agent's
/// order), each with who uses it: the containers (in the agent's order) with a mount of that
/// name, else the agent's own count.
std::vector<DockerVolumeRow> volumeRows(const fernhold::Docker& docker);

}  // namespace DockerGrouping

}  // namespace corvane
