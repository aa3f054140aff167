/*
 * Works out what the disk card shows, as plain data without widgets. plan puts the server's own
 * disk first, then its attached volumes, then the agent's remaining file systems; it pairs
 * readings with the first two by mount path and leaves out devices already claimed. The other
 * functions turn one reading or size into a fill, a colour or a text. No state is kept between
 * calls, so a row's key is what links one plan to the next.
 */
#include "corvane/detail/ServerDisks.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <string>

#include "corvane/kit/Format.h"
#include "corvane/kit/UsageColors.h"

namespace corvane::serverdisks {

namespace {

constexpr std::string_view disksVolumePrefix = "HC_Volume_";

// Compares directly because std::isdigit is undefined for a negative char, which a byte of a
// non-ASCII path can be.
bool disksIsDigit(char c) {
    return c >= '0' && c <= '9';
}

/// The server's primary disk in GB when above 0, else its type's disk.
double localSize(const fernhold::Server& server) {
    return server.primaryDiskSize > 0 ? server.primaryDiskSize : server.serverType.disk;
}

/// used + available.
std::int64_t total(const Disk& disk) {
    std::int64_t sum = 0;
    // The sum can overflow only when both figures have the same sign, so the sign of used alone
    // tells which end of the range was passed.
    if (__builtin_add_overflow(disk.used, disk.available, &sum)) {
        // Figures beyond the range come only from a confused agent: keep the sign, not a wrap.
        return disk.used > 0 ? std::numeric_limits<std::int64_t>::max()
                             : std::numeric_limits<std::int64_t>::min();
    }
    return sum;
}

}  // namespace

bool mountNamesVolume(std::string_view mount, std::int64_t volume) {
    const std::string name = std::string(disksVolumePrefix) + std::to_string(volume);
    // A hit followed by a digit belongs to a longer id, so the search goes on from the next
    // character instead of giving up. For volume 77, "/mnt/HC_Volume_771/HC_Volume_77" fails at
    // the first hit and matches at the second.
    for (std::size_t at = mount.find(name); at != std::string_view::npos;
         at = mount.find(name, at + 1)) {
        const std::size_t end = at + name.size();
        if (end == mount.size() || !disksIsDigit(mount[end])) {
            return true;
        }
    }
    return false;
}

std::vector<Row> plan(const fernhold::Server& server, const std::vector<fernhold::Volume>& volumes,
                      const std::vector<Disk>& disks) {
    // These pointers lead into the caller's vectors and serve only during this call; the returned
    // rows hold copies.
    std::vector<const fernhold::Volume*> attached;
    for (const fernhold::Volume& volume : volumes) {
        if (volume.server == server.id) {
            attached.push_back(&volume);
        }
    }

    const Disk* root = nullptr;
    for (const Disk& disk : disks) {
        if (disk.mount == "/") {
            root = &disk;
            break;
        }
    }

    // A volume without a matching mount gets no entry, which later leaves its row without usage.
    // If several mounts match, the first in the agent's order wins.
    std::map<std::int64_t, const Disk*> mounted;
    for (const fernhold::Volume* volume : attached) {
        for (const Disk& disk : disks) {
            if (mountNamesVolume(disk.mount, volume->id)) {
                mounted[volume->id] = &disk;
                break;
            }
        }
    }

    // Claims go by device, not by mount: with /dev/sda1 mounted at "/" and again at "/srv", the
    // second mount gets no row of its own.
    std::set<std::string> claimed;
    if (root != nullptr) {
        claimed.insert(root->device);
    }
    for (const auto& [id, disk] : mounted) {
        claimed.insert(disk->device);
    }
    std::vector<const Disk*> others;
    for (const Disk& disk : disks) {
        if (!claimed.contains(disk.device)) {
            others.push_back(&disk);
        }
    }

    auto reading = [](const Disk* disk) {
        return disk != nullptr ? std::optional<Disk>(*disk) : std::nullopt;
    };

    std::vector<Row> rows;
    rows.reserve(1 + attached.size() + others.size());
    Row local;
    local.kind = Row::Kind::local;
    local.key = QStringLiteral("local");
    local.icon = QStringLiteral("internaldrive");
    local.name = QStringLiteral("Local disk");
    local.meta =
        QStringLiteral("Included with ") + QString::fromStdString(server.serverType.name).toUpper();
    local.size = localSize(server);
    local.usage = reading(root);
    // The card's last row has no divider, so attached and others must both be complete before the
    // first row is built.
    local.divider = !attached.empty() || !others.empty();
    rows.push_back(std::move(local));

    for (std::size_t i = 0; i < attached.size(); ++i) {
        const fernhold::Volume& volume = *attached[i];
        Row row;
        row.kind = Row::Kind::volume;
        row.key = QStringLiteral("volume:") + QString::number(volume.id);
        row.icon = QStringLiteral("externaldrive");
        row.name = QString::fromStdString(volume.name);
        row.meta = QStringLiteral("Volume");
        if (volume.format) {
            row.meta = Format::joined({row.meta, QString::fromStdString(*volume.format)});
        }
        row.size = volume.size;
        auto found = mounted.find(volume.id);
        row.usage = reading(found == mounted.end() ? nullptr : found->second);
        row.divider = i + 1 < attached.size() || !others.empty();
        rows.push_back(std::move(row));
    }

    // A device mounted more than once (subvolumes, bind mounts) gives a row per mount: each
    // further one is told apart by its place among the mounts of that device.
    std::map<std::string, int> mountsOfDevice;
    for (std::size_t i = 0; i < others.size(); ++i) {
        const Disk& disk = *others[i];
        Row row;
        row.kind = Row::Kind::other;
        row.key = QStringLiteral("device:") + QString::fromStdString(disk.device);
        // The post-increment yields 0 for a device's first mount, which keeps the bare key; the
        // second yields 1 and gets "#2". The numbers follow the order of the agent's list.
        if (const int seen = mountsOfDevice[disk.device]++; seen > 0) {
            row.key += u'#' + QString::number(seen + 1);
        }
        row.icon = QStringLiteral("folder");
        row.name = QString::fromStdString(disk.mount);
        row.meta =
            Format::joined({QString::fromStdString(disk.fs), QString::fromStdString(disk.device)});
        row.usage = disk;
        row.divider = i + 1 < others.size();
        rows.push_back(std::move(row));
    }
    return rows;
}

// The check keeps a zero total out of the division. 30 used and 10 available give 30 / 40 = 0.75.
double fill(const Disk& disk) {
    const std::int64_t sum = total(disk);
    return sum > 0 ? static_cast<double>(disk.used) / static_cast<double>(sum) : 0.0;
}

ThemeColor barColor(const Disk& disk) {
    return disk.readOnly ? ThemeColor::red : usage::barColor(fill(disk));
}

ThemeColor usageColor(const Disk& disk) {
    return total(disk) > 0 && fill(disk) >= 0.9 ? ThemeColor::orange : ThemeColor::text;
}

QString usageText(const Disk& disk) {
    return Format::size(disk.used) + QStringLiteral(" of ") + Format::size(total(disk));
}

QString sizeText(double gigabytes) {
    // Clamped before the cast, since converting a double beyond the range of qint64 is undefined;
    // NaN and the infinities count as 0. 40.9 gives "40 GB".
    const double whole =
        std::isfinite(gigabytes) ? std::trunc(std::clamp(gigabytes, -1e15, 1e15)) : 0.0;
    return QString::number(static_cast<qint64>(whole)) + QStringLiteral(" GB");
}

}  // namespace corvane::serverdisks
