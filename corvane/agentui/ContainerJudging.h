#pragma once

// The one place that judges and words a container, shared by the Docker panel's lines, its
// grouping and the container page: its rank, its status colour and text, its memory share, what
// its line in the panel shows, and the colour of its health. Those that look at time take it as
// `now`.

#include <QString>

#include <cstdint>
#include <optional>

#include "corvane/kit/Theme.h"
#include "fernhold/agent/Docker.h"
#include "fernhold/support/Instant.h"

namespace corvane {

/// The status colour (a theme role: orange, red, green or off) and status text of a container.
struct ContainerStatus {
    ThemeColor color = ThemeColor::off;
    QString text;

    friend bool operator==(const ContainerStatus&, const ContainerStatus&) = default;
};

/// A container's memory as a fraction of its limit or of the server's memory; the fraction is not
/// clamped.
struct MemoryShare {
    double fraction = 0;
    QString of;  ///< "of 2.0 GB server" or "of 256 MB limit"

    friend bool operator==(const MemoryShare&, const MemoryShare&) = default;
};

/// What one container line shows, worked out from the container and the time.
struct ContainerRowLook {
    /// The icon tile's tint: the status colour.
    ThemeColor tint = ThemeColor::off;
    QString name;
    /// The health text for the badge; none when the health is absent or "healthy".
    std::optional<QString> badge;
    /// The short image name, " · " and the status text.
    QString subtitle;
    /// The status colour when it is red or orange, else secondary.
    ThemeColor subtitleColor = ThemeColor::secondary;
    /// Memory and CPU show only while the container runs.
    bool running = false;
    /// The memory; empty without a reading.
    QString memory;
    /// "1.2% CPU"; none without a reading.
    std::optional<QString> cpu;

    friend bool operator==(const ContainerRowLook&, const ContainerRowLook&) = default;
};

namespace containerjudging {

/// The sort rank inside a group: 0 troubled, 1 running, 2 anything else.
int rank(const fernhold::Docker::Container& container, fernhold::Instant now);
/// The status colour and text: restarts, "Unhealthy", "Up 3 h", "Exited with code 1 5 min
/// ago", "Stopped", or the state word capitalised.
ContainerStatus describe(const fernhold::Docker::Container& container, fernhold::Instant now);
/// The memory against the container's limit, or against the host's memory without a limit;
/// none without a memory reading or anything to measure it against.
std::optional<MemoryShare> memoryShare(const fernhold::Docker::Container& container,
                                       std::int64_t hostMemory);
/// The image's last path piece ("registry:5000/team/app:1.2" gives "app:1.2"), or the whole
/// text when it has none.
QString shortImage(const QString& image);
/// Each word with its first letter upper-case and the rest lower-case.
QString capitalizedWords(const QString& text);
/// What a line of the Docker panel shows for the container at that time.
ContainerRowLook rowLook(const fernhold::Docker::Container& container, fernhold::Instant now);
/// The colour role of a health text: green for "healthy", red for "unhealthy", else orange.
ThemeColor healthColor(const QString& health);

}  // namespace containerjudging

}  // namespace corvane
