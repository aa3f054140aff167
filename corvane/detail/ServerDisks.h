#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "corvane/kit/Theme.h"
#include "fernhold/agent/AgentSnapshot.h"
#include "fernhold/models/Server.h"
#include "fernhold/models/Volume.h"

namespace corvane {

/// The rows of a server page's disk card: the local disk of the server type, the volumes
/// attached to the server, and the further file systems the server's agent reports, with the
/// agent's file systems matched to the first two where they belong.
namespace serverdisks {

using Disk = fernhold::AgentSnapshot::Disk;

/// One row of the card.
struct Row {
    enum class Kind { local, volume, other };

    Kind kind = Kind::local;
    /// Stays the same across readings: "local", "volume:<id>" or "device:<device>", and for the
    /// second and later mounts of one device "device:<device>#<n>".
    QString key;
    QString icon;
    QString name;
    QString meta;
    /// The provider's size in GB; none for an agent's own file system.
    std::optional<double> size;
    /// The agent's reading of the row's file system.
    std::optional<Disk> usage;
    /// A hairline closes the row at the bottom.
    bool divider = false;

    friend bool operator==(const Row&, const Row&) = default;
};

/// True when the mount path names the provider's mount of that volume: "HC_Volume_" and the id,
/// followed by the end of the path or by anything but a digit (so that volume 77 does not take
/// the mount of volume 771).
bool mountNamesVolume(std::string_view mount, std::int64_t volume);

/// The rows in order: the local disk (with the file system mounted at "/"), each volume attached
/// to the server (with its provider mount), then every agent file system on a device that
/// neither of those claimed.
std::vector<Row> plan(const fernhold::Server& server, const std::vector<fernhold::Volume>& volumes,
                      const std::vector<Disk>& disks);

/// used / total; 0 without a total.
double fill(const Disk& disk);
/// Red when read-only or from 0.95 full, orange from 0.85, else green.
ThemeColor barColor(const Disk& disk);
/// Orange from 0.9 full (with a total), else the text colour.
ThemeColor usageColor(const Disk& disk);
/// "12 GB of 38 GB".
QString usageText(const Disk& disk);
/// The whole GB: "40 GB".
QString sizeText(double gigabytes);

}  // namespace serverdisks

}  // namespace corvane
