#pragma once

#include <QString>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "corvane/agentui/AgentNotice.h"
#include "corvane/core/AgentLink.h"
#include "corvane/kit/Theme.h"
#include "fernhold/agent/AgentSnapshot.h"
#include "fernhold/support/Instant.h"

namespace corvane {

/// The figures and sentences of the agent panels, worked out from a snapshot, a link and the
/// current time. Pure: the panels call these at every redraw with the time they read then.
class AgentFigures {
public:
    /// A disk this full (of what a user can fill) gets a notice.
    static constexpr double fullDisk = 0.9;
    /// How recent an exit must be for the overview's Docker notice to count it as a crash.
    static constexpr double crashWindowSeconds = 3600;

    /// A fraction as a whole percentage: 0.871 gives "87%".
    static QString percent(double fraction);
    /// The figure's colour: default text below 0.85, or without a fraction, orange below 0.95,
    /// red from there.
    static ThemeColor valueColor(std::optional<double> fraction);

    /// Used of total memory: "1.9 GB of 7.5 GB".
    static QString memoryValue(const fernhold::AgentSnapshot::Memory& memory);
    /// Used of total swap.
    static QString swapValue(const fernhold::AgentSnapshot::Memory& memory);
    /// The system card lists swap only when the server has some.
    static bool showsSwap(const fernhold::AgentSnapshot::Memory& memory);

    /// The disk with the largest share used; the earlier of equals; none without disks.
    static std::optional<std::size_t> fullestDisk(
        const std::vector<fernhold::AgentSnapshot::Disk>& disks);
    /// "Disk" for the root mount, else "Disk " and the mount.
    static QString diskTitle(const fernhold::AgentSnapshot::Disk& disk);
    /// Used of what a user can fill (used + available): "30 GB of 40 GB".
    static QString diskValue(const fernhold::AgentSnapshot::Disk& disk);

    /// How long the server has been up: "3 days".
    static QString upValue(const fernhold::AgentSnapshot::Host& host, fernhold::Instant now);
    /// "load 0.52" from the first average; empty without averages.
    static QString upDetail(const fernhold::AgentSnapshot::Host& host);
    /// The boot time in the locale's abbreviated date and short time.
    static QString bootTime(const fernhold::AgentSnapshot::Host& host);
    /// "Booted <date>. <os>, kernel <kernel>".
    static QString upTip(const fernhold::AgentSnapshot::Host& host);
    /// Each average with two decimals, two blanks apart, then " · " and the cores:
    /// "0.12  0.30  1.00 · 4 cores".
    static QString loadText(const fernhold::AgentSnapshot::Host& host);
    /// "<kernel> · <arch>".
    static QString kernelText(const fernhold::AgentSnapshot::Host& host);

    /// The containers that need attention now: unhealthy, restarting over and over, or crashed
    /// within the last hour; in the snapshot's order.
    static std::vector<std::string> troubledContainers(const fernhold::Docker& docker,
                                                       fernhold::Instant now);
    /// "Docker: web, db and 3 more need attention."; empty for no names.
    static QString dockerText(const std::vector<std::string>& names);

    /// One notice about the inside of the server.
    struct Issue {
        AgentNotice::Kind kind;
        QString text;
        /// The notice offers "Show", which opens the Docker tab.
        bool showsDocker = false;

        friend bool operator==(const Issue&, const Issue&) = default;
    };
    /// Read-only disks, nearly full disks, failed services, troubled containers, a pending
    /// reboot; in that order.
    static std::vector<Issue> issues(const fernhold::AgentSnapshot& snapshot,
                                     fernhold::Instant now);

    /// "Agent 0.1.1 is available. Run the update command …".
    static QString updateText(const QString& latestVersion);
    /// "Agent <version> · <age>"; the version is left out (not its blank) when unknown.
    static QString agentLine(const std::optional<AgentLink>& link, fernhold::Instant seen,
                             fernhold::Instant now);

    /// The invitation's description: what the agent adds, or where setup waits for it.
    static QString invitationText(const std::optional<AgentLink>& link);
    /// "Set up agent" without a link, "Continue setup" with one.
    static QString invitationButton(const std::optional<AgentLink>& link);
};

}  // namespace corvane
