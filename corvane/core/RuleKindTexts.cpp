/*
 * Holds the wording and the preview alert of rule kinds in one constant table and looks them up by
 * kind. textsOf walks the table and hands back a reference to the matching row; title and summary
 * go through it and return a single column. The rows and the literals they view last for the whole
 * program, so callers may keep the reference or the views without copying. The table is constant,
 * so calls from several threads need no lock.
 */
#include "corvane/core/RuleKindTexts.h"

namespace corvane {

namespace {

using fernhold::RuleKind;
using fernhold::Severity;

// In rule-kind order.
constexpr RuleKindTexts kindTexts[] = {
    {RuleKind::serverDown, "Server down", "A server is not running and you did not stop it.",
     "web-1 is off", Severity::critical},
    {RuleKind::sustainedCPU, "Sustained CPU", "CPU stays above the threshold for the whole period.",
     "web-1 CPU above 85% for 10 min", Severity::warning},
    {RuleKind::storageBox, "Storage Box filling",
     "A Storage Box is above the threshold, or the forecast says it will be full soon.",
     "backups is 91% full", Severity::critical},
    {RuleKind::trafficQuota, "Traffic quota",
     "Outgoing traffic passes this share of the included traffic.",
     "web-1 used 82% of its included traffic", Severity::warning},
    {RuleKind::diskIO, "Disk I/O anomaly", "Disk IOPS stay above a multiple of the 7-day median.",
     "db-1 disk I/O above 3\u00d7 its 7-day median", Severity::warning},
    {RuleKind::budget, "Budget", "The month's cost forecast goes above the project's budget.",
     "Forecast is above your monthly budget", Severity::info},
    {RuleKind::unexpectedChange, "Unexpected change",
     "A server or volume appears or disappears, a server is rebuilt, or a firewall changes.",
     "New server web-2", Severity::info},
    {RuleKind::diskSpace, "Disk space",
     "A file system passes this share of its space or inodes, or turns read-only.",
     "web-1: / is 92% full", Severity::warning},
    {RuleKind::memory, "Memory", "Memory use stays above the threshold for the whole period.",
     "web-1 memory above 90% for 10 min", Severity::warning},
    {RuleKind::container, "Docker containers",
     "A container is unhealthy, keeps restarting, or stopped with an error in the last hour.",
     "web-1: app-worker restarted 14 times in the last hour", Severity::warning},
    {RuleKind::failedService, "Failed service",
     "A systemd service on the server is in the failed state.", "web-1: nginx.service failed",
     Severity::warning},
    {RuleKind::rebootRequired, "Reboot required",
     "The server installed updates that need a reboot.", "web-1 needs a reboot to finish updates",
     Severity::info},
    {RuleKind::agentUnreachable, "Agent not answering",
     "Hetzner says the server is running, but the agent stops answering. The server may be frozen "
     "or out of memory.",
     "web-1 is running, but its agent does not answer", Severity::warning},
};

}  // namespace

const RuleKindTexts& textsOf(RuleKind kind) {
    // The match is on the kind field, not on the position, so reordering rows cannot pair a kind
    // with the texts of another. Only the first row's place matters, because of the fallback
    // below.
    for (const auto& texts : kindTexts) {
        if (texts.kind == kind) {
            return texts;
        }
    }
    // A kind without a row gets the first one, so it would read "Server down" with critical
    // severity. A new RuleKind therefore needs its own row in the table.
    return kindTexts[0];
}

std::string_view title(fernhold::RuleKind kind) {
    return textsOf(kind).title;
}

std::string_view summary(fernhold::RuleKind kind) {
    return textsOf(kind).summary;
}

}  // namespace corvane
