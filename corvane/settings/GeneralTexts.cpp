#include "corvane/settings/GeneralTexts.h"

#include <algorithm>
#include <cmath>

#include "corvane/core/ProjectPollReads.h"

namespace corvane::generaltexts {

namespace {

/// The requests an hour the estimate allows for the reads a project makes beside its polls: the
/// resource lists and the actions read every few minutes, the further pages of long lists, the
/// disk baselines of running servers, a price list read again while it fails. How many of these
/// an hour holds depends on the project (its volumes, its servers starting and stopping, its
/// rules, the length of its lists), so no fixed figure counts them: this is an allowance, the
/// "about" of the text, not a sum of the poll's reads.
constexpr long long generalReadsBesidePolls = 96;

/// The whole number of polls an hour at an interval; an interval below one second counts as one.
int generalPollsPerHour(double interval) {
    if (!std::isfinite(interval) || interval < 1) {
        return 3600;
    }
    return static_cast<int>(std::floor(3600 / interval));
}

}  // namespace

QString label(double seconds) {
    if (seconds < 60) {
        return QStringLiteral("%1 seconds").arg(static_cast<long long>(std::trunc(seconds)));
    }
    if (seconds == 60) {
        return QStringLiteral("1 minute");
    }
    return QStringLiteral("%1 minutes").arg(static_cast<long long>(std::trunc(seconds / 60)));
}

QString label(MenuBarReadout readout) {
    switch (readout) {
        case MenuBarReadout::none:
            return QStringLiteral("Nothing");
        case MenuBarReadout::cpu:
            return QStringLiteral("Busiest server's CPU");
        case MenuBarReadout::cost:
            return QStringLiteral("Cost this month");
        case MenuBarReadout::alerts:
            return QStringLiteral("Number of alerts");
    }
    return {};
}

QString budgetText(int servers, double interval) {
    const long long n = std::max(servers, 0);
    // The server list and a metrics read per running server each poll, counted; the reads beside
    // the polls, allowed for.
    const long long requests = (n + 1) * generalPollsPerHour(interval) + generalReadsBesidePolls;
    return QStringLiteral(
               "Each poll costs one request plus one per running server. With %1 server%2, that "
               "is about %3 of the 3,600 requests per hour each project's token allows. Volumes, "
               "IPs and firewalls refresh every %4.")
        .arg(n)
        .arg(n == 1 ? QString() : QStringLiteral("s"))
        .arg(requests)
        .arg(label(static_cast<double>(resourcesInterval.count())));
}

}  // namespace corvane::generaltexts
