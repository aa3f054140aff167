/*
 * Turns one Docker reading and a point in time into the values the panel draws: groups, summary
 * texts, disk lines and volume lines. Nothing is kept between calls, but the rank of a container
 * depends on the time, so the same reading can fall into different groups later. groups() splits
 * the containers by rank and project and sorts them; isExpanded() then judges each resulting group
 * and should get the same time, or its trouble count may not match the grouping. The sizes and
 * volume texts depend on the reading alone.
 */
#include "corvane/agentui/DockerGrouping.h"

#include <QList>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <utility>

#include "corvane/agentui/ContainerJudging.h"
#include "corvane/kit/Format.h"

namespace corvane {

namespace {

using DockerContainer = fernhold::Docker::Container;

// Compares number by number, and a list that is the start of a longer one comes first. QString's
// own `<` compares UTF-16 units, which would put U+1F600 (stored from 0xD83D on) before U+FF21,
// although its code point is larger.
bool groupingCodePointsLess(const QList<uint>& a, const QList<uint>& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end());
}

/// A container with what it is sorted by, worked out once.
struct GroupingEntry {
    // Points into the reading given to groups(), so an entry must not outlive that call.
    const DockerContainer* container;
    // Lower ranks are listed first: 0 needs attention, 2 is stopped.
    int rank;
    QList<uint> name;
};

// Copies the containers out in entry order, so a finished group no longer depends on the reading
// it came from.
std::vector<DockerContainer> groupingMembers(const std::vector<GroupingEntry>& entries) {
    std::vector<DockerContainer> members;
    members.reserve(entries.size());
    for (const GroupingEntry& entry : entries) {
        members.push_back(*entry.container);
    }
    return members;
}

}  // namespace

int DockerGroup::running() const {
    return static_cast<int>(std::count_if(containers.begin(), containers.end(),
                                          [](const DockerContainer& c) { return c.isRunning(); }));
}

// Rank 2 makes a container stopped and rank 0 makes it troubled, so the stopped group counts 0
// here when asked with the time it was built with.
int DockerGroup::troubled(fernhold::Instant now) const {
    return static_cast<int>(std::count_if(
        containers.begin(), containers.end(),
        [now](const DockerContainer& c) { return containerjudging::rank(c, now) == 0; }));
}

namespace DockerGrouping {

bool isStopped(const fernhold::Docker::Container& container, fernhold::Instant now) {
    // Not running, not unhealthy, not restarting or restarting often, not crashed within a day:
    // exactly the containers of the lowest rank.
    return containerjudging::rank(container, now) == 2;
}

QString summary(const fernhold::Docker& docker) {
    const auto running = std::count_if(docker.containers.begin(), docker.containers.end(),
                                       [](const DockerContainer& c) { return c.isRunning(); });
    return QString::number(running) + QStringLiteral(" of ") +
           QString::number(docker.containers.size()) + QStringLiteral(" running");
}

// Composing first makes "é" the same list whether it arrives as U+00E9 or as "e" plus U+0301. Case
// is not folded: "Z" (90) comes before "a" (97).
QList<uint> nameOrder(const QString& text) {
    return text.normalized(QString::NormalizationForm_C).toUcs4();
}

std::vector<DockerGroup> groups(const fernhold::Docker& docker, fernhold::Instant now) {
    struct Project {
        QString key;
        QList<uint> order;
        std::vector<GroupingEntry> entries;
    };
    std::vector<Project> projects;
    // Holds positions in `projects` instead of pointers, because push_back may move the elements.
    std::map<QString, std::size_t> projectIndex;
    std::vector<GroupingEntry> stopped;
    // "~" is code point 126, so the standalone group follows projects that start with an ASCII
    // letter or digit, but a project starting with "é" (233) comes after it.
    const QList<uint> standaloneOrder = nameOrder(QStringLiteral("~"));

    for (const DockerContainer& container : docker.containers) {
        GroupingEntry entry{&container, containerjudging::rank(container, now),
                            nameOrder(QString::fromStdString(container.name))};
        // Tested before the project is looked at: a stopped member leaves its compose group, and a
        // project whose containers are all stopped gets no group of its own.
        if (isStopped(container, now)) {
            stopped.push_back(std::move(entry));
            continue;
        }
        // A container without a project and one with an empty project name share the empty key,
        // which stands for the standalone group.
        const QString key = QString::fromStdString(container.project.value_or(std::string()));
        // The size is read before the push_back below, so it is the position the new project will
        // take: with two projects present, a new key stores 2 and lands at index 2. A known key
        // keeps its old position.
        auto [found, added] = projectIndex.try_emplace(key, projects.size());
        if (added) {
            projects.push_back({key, key.isEmpty() ? standaloneOrder : nameOrder(key), {}});
        }
        projects[found->second].entries.push_back(std::move(entry));
    }

    // Moves the projects, so the positions in projectIndex no longer hold from here on. Being
    // stable, it leaves keys with equal order lists as first met, for example a project named "~"
    // and the standalone group.
    std::stable_sort(projects.begin(), projects.end(), [](const Project& a, const Project& b) {
        return groupingCodePointsLess(a.order, b.order);
    });

    std::vector<DockerGroup> result;
    result.reserve(projects.size() + 1);
    for (Project& project : projects) {
        std::stable_sort(project.entries.begin(), project.entries.end(),
                         [](const GroupingEntry& a, const GroupingEntry& b) {
                             // Rank outweighs the name: "zeta" with rank 0 is listed before
                             // "alpha" with rank 1.
                             if (a.rank != b.rank) {
                                 return a.rank < b.rank;
                             }
                             return groupingCodePointsLess(a.name, b.name);
                         });
        DockerGroup group;
        // The prefix keeps a compose project called "stopped" ("project:stopped") apart from the
        // stopped group, whose id is plain "stopped".
        group.id = QStringLiteral("project:") + project.key;
        group.name = project.key.isEmpty() ? QStringLiteral("Standalone") : project.key;
        group.compose = !project.key.isEmpty();
        group.containers = groupingMembers(project.entries);
        result.push_back(std::move(group));
    }
    if (!stopped.empty()) {
        // The members all have rank 2, so the name alone decides.
        std::stable_sort(stopped.begin(), stopped.end(),
                         [](const GroupingEntry& a, const GroupingEntry& b) {
                             return groupingCodePointsLess(a.name, b.name);
                         });
        DockerGroup group;
        group.id = QStringLiteral("stopped");
        group.name = QStringLiteral("Stopped");
        group.stopped = true;
        group.containers = groupingMembers(stopped);
        result.push_back(std::move(group));
    }
    return result;
}

QString storeKey(const QString& serverKey, const QString& groupId) {
    return serverKey + QLatin1Char('|') + groupId;
}

bool isExpanded(const DockerGroup& group, const std::map<QString, bool>& stored,
                const QString& serverKey, std::size_t containerCount, fernhold::Instant now) {
    // A stored choice wins both ways: a group stored as closed stays closed even when a member
    // gets into trouble.
    if (auto found = stored.find(storeKey(serverKey, group.id)); found != stored.end()) {
        return found->second;
    }
    if (group.troubled(now) > 0) {
        return true;
    }
    // The count is that of the whole server, not of the group: with 12 containers an untroubled
    // project group starts open, with 13 it starts closed.
    return !group.stopped && containerCount < manyContainers;
}

QString diskSizes(const fernhold::Docker::DiskUsage& disk) {
    return Format::size(disk.total()) + QStringLiteral(" \u00B7 ") +
           Format::size(disk.reclaimable()) + QStringLiteral(" reclaimable");
}

std::vector<DockerDiskRow> diskRows(const fernhold::Docker::DiskUsage& disk) {
    auto row = [](QString symbol, QString title, SystemColor tint, std::int64_t size,
                  std::optional<std::int64_t> reclaimable, bool divider) {
        DockerDiskRow made;
        made.symbol = std::move(symbol);
        made.title = std::move(title);
        made.tint = tint;
        if (reclaimable && *reclaimable > 0) {
            made.reclaimable = Format::size(*reclaimable) + QStringLiteral(" reclaimable");
        }
        made.hasSize = size > 0;
        made.size = made.hasSize ? Format::size(size) : QStringLiteral("None");
        made.divider = divider;
        return made;
    };
    // The container layers pass no reclaimable amount, so that text stays empty, and as the last
    // line they have no divider.
    return {
        row(QStringLiteral("square.stack.3d.down.right.fill"), QStringLiteral("Images"),
            SystemColor::blue, disk.images, disk.imagesReclaimable, true),
        row(QStringLiteral("cylinder.fill"), QStringLiteral("Volumes"), SystemColor::orange,
            disk.volumes, disk.volumesReclaimable, true),
        row(QStringLiteral("hammer.fill"), QStringLiteral("Build cache"), SystemColor::gray,
            disk.buildCache, disk.buildCacheReclaimable, true),
        row(QStringLiteral("square.3.layers.3d"), QStringLiteral("Container layers"),
            SystemColor::teal, disk.containers, std::nullopt, false),
    };
}

namespace {

/// Who uses a volume: the containers (in the agent's order) with a mount of that name, else the
/// agent's own count.
QString users(const fernhold::Docker::Volume& volume, const fernhold::Docker& docker) {
    // A container that mounts the volume several times is named once, since any_of only asks
    // whether some mount matches.
    QStringList names;
    for (const DockerContainer& container : docker.containers) {
        if (!container.mounts) {
            continue;
        }
        const bool uses = std::any_of(container.mounts->begin(), container.mounts->end(),
                                      [&](const DockerContainer::Mount& mount) {
                                          return mount.name && *mount.name == volume.name;
                                      });
        if (uses) {
            names << QString::fromStdString(container.name);
        }
    }
    // Names found through mounts take precedence over the agent's count, even when the two differ.
    // The count matters only when no mount matches, as when the containers report no mounts.
    if (!names.isEmpty()) {
        return QStringLiteral("Used by ") + names.join(QStringLiteral(", "));
    }
    if (volume.containers == 0) {
        return QStringLiteral("Not used by any container");
    }
    return QStringLiteral("Used by ") +
           Format::counted(volume.containers, QStringLiteral("container"));
}

/// The volumes by size, largest first; equal sizes keep the agent's order.
std::vector<fernhold::Docker::Volume> volumeOrder(
    const std::vector<fernhold::Docker::Volume>& volumes) {
    std::vector<fernhold::Docker::Volume> ordered = volumes;
    // A volume with a negative size sorts after those of size 0, so the lines shown as "-" come
    // last.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto& a, const auto& b) { return a.size > b.size; });
    return ordered;
}

}  // namespace

std::vector<DockerVolumeRow> volumeRows(const fernhold::Docker& docker) {
    const std::vector<fernhold::Docker::Volume> ordered = volumeOrder(docker.volumes);
    std::vector<DockerVolumeRow> rows;
    rows.reserve(ordered.size());
    for (std::size_t i = 0; i < ordered.size(); ++i) {
        const fernhold::Docker::Volume& volume = ordered[i];
        // The divider is set on each line but the last: three volumes give true, true, false.
        rows.push_back({QString::fromStdString(volume.name), users(volume, docker),
                        volume.size < 0 ? QStringLiteral("-") : Format::size(volume.size),
                        i + 1 < ordered.size()});
    }
    return rows;
}

}  // namespace DockerGrouping

}  // namespace corvane
