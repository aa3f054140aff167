// The rules that read a server's agent report: an agent that stopped answering, file systems,
// memory, containers, failed services and a pending reboot.

#include <cmath>

#include "fernhold/engine/RuleEngine.h"
#include "fernhold/engine/RuleEngineDetail.h"

namespace fernhold {

namespace {

using Level = RuleEngine::Level;
using ruleEngineDetail::countThreshold;
using ruleEngineDetail::joined;
using ruleEngineDetail::level;
using ruleEngineDetail::namedIdentifier;
using ruleEngineDetail::serverIdentifier;

/// Why a container is in trouble, as the end of its title; absent when it is not.
std::optional<std::string> containerTrouble(const AgentSnapshot::Container& container,
                                            std::int64_t restartLimit, Instant now) {
    // The checks run in order and the first match wins, so a container that is both unhealthy and
    // restarting gets the unhealthy title, and each container yields at most one text.
    if (container.isUnhealthy()) {
        return std::string(" is unhealthy");
    }
    // The restarting state is enough by itself, whatever the count. Otherwise the count has to
    // reach the limit: with a limit of 3, the third restart in the hour matches. The caller's
    // limit is at least 1, so a container without restarts does not match by its count.
    if (container.state == "restarting" || container.restartsLastHour >= restartLimit) {
        return " restarted " + std::to_string(container.restartsLastHour) +
               " times in the last hour";
    }
    if (container.crashed(TimeInterval(3600), now)) {
        return " stopped with exit code " + std::to_string(container.exitCode);
    }
    return std::nullopt;
}

}  // namespace

std::vector<RuleEngine::Observation> RuleEngine::observeAgent(const AgentReport& report,
                                                              const Server& server,
                                                              Instant now) const {
    std::vector<Observation> observations;
    // Wraps the appending overload in a fresh list; observe() calls that overload directly, to
    // gather all servers in one list.
    observeAgent(report, server, now, observations);
    return observations;
}

void RuleEngine::observeAgent(const AgentReport& report, const Server& server, Instant now,
                              std::vector<Observation>& observations) const {
    const std::string& name = server.name;
    const std::int64_t serverID = server.id;

    // A rule that is not in force leaves no observation. One in force reports below as well as
    // above, so that judge() can tell a good verdict from none.
    if (auto rule = settings_.rule(RuleKind::agentUnreachable, serverID)) {
        // All three conditions must hold. A server that is not running reads as below here, since
        // its silence is expected. The threshold becomes a whole number of at least 1: 2.7 asks
        // for 2 failures, and 0 still asks for one.
        bool silent = !report.current && server.status == ServerStatus::running &&
                      report.failures >= countThreshold(rule->threshold);
        observations.push_back({serverIdentifier(RuleKind::agentUnreachable, serverID),
                                RuleKind::agentUnreachable, serverID,
                                silent ? Level::above : Level::below, Severity::warning,
                                joined({name, " is running, but its agent does not answer"})});
    }

    // Without a snapshot the other agent rules say nothing; their alerts stay as they are.
    if (!report.current) {
        return;
    }
    const AgentSnapshot& snapshot = *report.current;

    if (auto rule = settings_.rule(RuleKind::diskSpace, serverID)) {
        for (const auto& disk : snapshot.disks) {
            double used = disk.usedFraction();
            double inodes = disk.inodesFraction();
            // The scarcer of space and inodes decides. With 60% of the space and 95% of the inodes
            // used against a limit of 0.9, the level is above and the title speaks of inodes.
            double fill = std::max(used, inodes);
            // A read-only mount is above however empty it is. For the rest, a limit of 0.90 puts
            // 0.91 above, 0.89 in the band and 0.87 below.
            Level diskLevel = disk.readOnly ? Level::above : level(fill, rule->threshold, 0.02);
            Severity severity =
                fill >= 0.97 || disk.readOnly ? Severity::critical : Severity::warning;
            // Read-only takes precedence over both shares, and a tie between them goes to space.
            // The percentage is truncated, so 0.899 is written as 89.
            std::string title =
                disk.readOnly ? joined({name, ": ", disk.mount, " is read-only"})
                : inodes > used
                    ? joined({name, ": ", disk.mount, " used ", wholeNumber(inodes * 100),
                              "% of its inodes"})
                    : joined({name, ": ", disk.mount, " is ", wholeNumber(used * 100), "% full"});
            // The mount point is part of the identifier, so each file system of a server has an
            // alert of its own.
            observations.push_back({namedIdentifier(RuleKind::diskSpace, disk.mount, serverID),
                                    RuleKind::diskSpace, serverID, diskLevel, severity,
                                    std::move(title)});
        }
    }

    if (auto rule = settings_.rule(RuleKind::memory, serverID)) {
        // The title gives the limit, not the reading. It is rounded first because wholeNumber()
        // truncates: 0.29 * 100 comes out just under 29 and would read 28. The level rests on this
        // poll's single reading; the duration only enters the title here.
        observations.push_back(
            {serverIdentifier(RuleKind::memory, serverID), RuleKind::memory, serverID,
             level(snapshot.memory.usedFraction(), rule->threshold, 0.03), Severity::warning,
             joined({name, " memory above ", wholeNumber(std::round(rule->threshold * 100)),
                     "% for ", wholeNumber(rule->duration / 60), " min"})});
    }

    if (snapshot.docker) {
        if (auto rule = settings_.rule(RuleKind::container, serverID)) {
            const std::int64_t restartLimit = countThreshold(rule->threshold);
            for (const auto& container : snapshot.docker->containers) {
                // Only containers in trouble are observed. One that is well or gone leaves no
                // observation instead of a below one, unlike the other agent rules.
                if (auto trouble = containerTrouble(container, restartLimit, now)) {
                    observations.push_back(
                        {namedIdentifier(RuleKind::container, container.name, serverID),
                         RuleKind::container, serverID, Level::above, Severity::warning,
                         joined({name, ": ", container.name, *trouble})});
                }
            }
        }
    }

    if (auto rule = settings_.rule(RuleKind::failedService, serverID)) {
        const auto& failed = snapshot.system.failedUnits;
        // front() is read only when there is exactly one unit, so an empty list is never
        // dereferenced. The text built for an empty list goes with a below level, which raises
        // nothing.
        std::string title =
            failed.size() == 1
                ? joined({name, ": ", failed.front(), " failed"})
                : joined({name, ": ", std::to_string(failed.size()), " services failed"});
        // There is one identifier per server, not per unit, so a further failing unit does not
        // start a second alert.
        observations.push_back(
            {serverIdentifier(RuleKind::failedService, serverID), RuleKind::failedService, serverID,
             failed.empty() ? Level::below : Level::above, Severity::warning, std::move(title)});
    }

    if (auto rule = settings_.rule(RuleKind::rebootRequired, serverID)) {
        observations.push_back(
            {serverIdentifier(RuleKind::rebootRequired, serverID), RuleKind::rebootRequired,
             serverID, snapshot.system.rebootRequired ? Level::above : Level::below, Severity::info,
             joined({name, " needs a reboot to finish updates"})});
    }
}

}  // namespace fernhold
