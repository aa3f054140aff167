/*
 * Turns an agent snapshot, a link and a time given by the caller into the strings, colours and
 * notices that the agent panels show. No function here keeps state between calls, so the same
 * refresh can ask for several figures in whatever order it likes. Most functions format a single
 * figure. `issues` sits above them: it walks the snapshot, words its notices with `percent`,
 * `troubledContainers` and `dockerText`, and returns them in a fixed order, which matters to a
 * caller that tells notices apart by their place in the list.
 */
#include "corvane/agentui/AgentFigures.h"

#include <QStringList>

#include <cmath>
#include <cstdint>
#include <limits>

#include "corvane/kit/Format.h"
#include "corvane/kit/UsageColors.h"

namespace corvane {

namespace {

QString agentFiguresText(const std::string& text) {
    return QString::fromStdString(text);
}

// `asprintf` formats in the C locale, so the separator is a point whatever default locale the
// application has set.
QString agentFiguresTwoDecimals(double value) {
    return QString::asprintf("%.2f", value);
}

/// used + available without wrapping: a sum beyond the 64-bit range stays at its limit.
std::int64_t agentFiguresFillable(const fernhold::AgentSnapshot::Disk& disk) {
    std::int64_t sum = 0;
    // The builtin returns true when the sum does not fit. Two addends can overflow only if they
    // have the same sign, so the sign of `used` alone tells which limit was passed.
    if (__builtin_add_overflow(disk.used, disk.available, &sum)) {
        return disk.used < 0 ? std::numeric_limits<std::int64_t>::min()
                             : std::numeric_limits<std::int64_t>::max();
    }
    return sum;
}

}  // namespace

QString AgentFigures::percent(double fraction) {
    // NaN and the infinities count as 0, so a share without a usable value reads "0%" and not
    // "nan%".
    if (!std::isfinite(fraction)) {
        fraction = 0;
    }
    // Rounded to a whole number and not clamped: 0.896 gives "90%" although it is still below
    // `fullDisk`, and 1.2 gives "120%".
    return QString::asprintf("%.0f%%", fraction * 100);
}

ThemeColor AgentFigures::valueColor(std::optional<double> fraction) {
    // The comparison is negated on purpose: NaN fails every comparison, so it ends here with the
    // default colour. Written as `*fraction < usage::warnFraction`, the test would let NaN through
    // to orange.
    if (!fraction || !(*fraction >= usage::warnFraction)) {
        return ThemeColor::text;
    }
    return *fraction >= usage::alarmFraction ? ThemeColor::red : ThemeColor::orange;
}

QString AgentFigures::memoryValue(const fernhold::AgentSnapshot::Memory& memory) {
    return Format::memory(memory.used()) + QStringLiteral(" of ") + Format::memory(memory.total);
}

QString AgentFigures::swapValue(const fernhold::AgentSnapshot::Memory& memory) {
    return Format::memory(memory.swapUsed()) + QStringLiteral(" of ") +
           Format::memory(memory.swapTotal);
}

bool AgentFigures::showsSwap(const fernhold::AgentSnapshot::Memory& memory) {
    return memory.swapTotal >= 1;
}

std::optional<std::size_t> AgentFigures::fullestDisk(
    const std::vector<fernhold::AgentSnapshot::Disk>& disks) {
    std::optional<std::size_t> fullest;
    // Compared only once a disk is chosen. The first disk is taken whatever its share, so disks
    // that are all at 0 still give index 0; shares of 0.4, 0.7 and 0.7 give index 1.
    double most = 0;
    for (std::size_t i = 0; i < disks.size(); ++i) {
        const double share = disks[i].usedFraction();
        // Strictly more: of equally full disks the earlier one stays.
        if (!fullest || share > most) {
            fullest = i;
            most = share;
        }
    }
    return fullest;
}

QString AgentFigures::diskTitle(const fernhold::AgentSnapshot::Disk& disk) {
    // Only the exact mount "/" counts as the root; "/data" becomes "Disk /data".
    if (disk.mount == "/") {
        return QStringLiteral("Disk");
    }
    return QStringLiteral("Disk ") + agentFiguresText(disk.mount);
}

QString AgentFigures::diskValue(const fernhold::AgentSnapshot::Disk& disk) {
    return Format::size(disk.used) + QStringLiteral(" of ") +
           Format::size(agentFiguresFillable(disk));
}

QString AgentFigures::upValue(const fernhold::AgentSnapshot::Host& host, fernhold::Instant now) {
    return Format::compactDuration(host.bootTime, now);
}

QString AgentFigures::upDetail(const fernhold::AgentSnapshot::Host& host) {
    // `front()` on an empty list is undefined, so this check has to come before it.
    if (host.load.empty()) {
        return QString();
    }
    return QStringLiteral("load ") + agentFiguresTwoDecimals(host.load.front());
}

QString AgentFigures::bootTime(const fernhold::AgentSnapshot::Host& host) {
    return Format::dateTime(Format::localDateTime(host.bootTime));
}

QString AgentFigures::upTip(const fernhold::AgentSnapshot::Host& host) {
    return QStringLiteral("Booted ") + bootTime(host) + QStringLiteral(". ") +
           agentFiguresText(host.os) + QStringLiteral(", kernel ") + agentFiguresText(host.kernel);
}

QString AgentFigures::loadText(const fernhold::AgentSnapshot::Host& host) {
    QStringList averages;
    for (double average : host.load) {
        averages << agentFiguresTwoDecimals(average);
    }
    return averages.join(QStringLiteral("  ")) + QStringLiteral(" · ") +
           QString::number(host.cores) + QStringLiteral(" cores");
}

QString AgentFigures::kernelText(const fernhold::AgentSnapshot::Host& host) {
    return agentFiguresText(host.kernel) + QStringLiteral(" · ") + agentFiguresText(host.arch);
}

std::vector<std::string> AgentFigures::troubledContainers(const fernhold::Docker& docker,
                                                          fernhold::Instant now) {
    std::vector<std::string> names;
    for (const fernhold::Docker::Container& container : docker.containers) {
        // One condition covers all three troubles, so a container that is both unhealthy and
        // restarting is named once and counted once in the notice.
        if (container.isUnhealthy() || container.isRestartLoop() ||
            container.crashed(fernhold::TimeInterval(crashWindowSeconds), now)) {
            names.push_back(container.name);
        }
    }
    return names;
}

QString AgentFigures::dockerText(const std::vector<std::string>& names) {
    // At most two names are spelled out and the rest are counted. One name gives "Docker: web
    // needs attention.", two give "Docker: web, db need attention.", and five give "Docker: web,
    // db and 3 more need attention."
    const std::size_t n = names.size();
    if (n == 0) {
        return QString();
    }
    QString text = QStringLiteral("Docker: ") + agentFiguresText(names[0]);
    if (n >= 2) {
        text += QStringLiteral(", ") + agentFiguresText(names[1]);
    }
    if (n >= 3) {
        text += QStringLiteral(" and ") + QString::number(n - 2) + QStringLiteral(" more");
    }
    text += QStringLiteral(" need");
    if (n == 1) {
        text += QStringLiteral("s");
    }
    return text + QStringLiteral(" attention.");
}

std::vector<AgentFigures::Issue> AgentFigures::issues(const fernhold::AgentSnapshot& snapshot,
                                                      fernhold::Instant now) {
    std::vector<Issue> list;
    // The disks are walked twice so that all read-only problems come before the first warning
    // about a full disk, wherever the disks stand in the snapshot.
    for (const fernhold::AgentSnapshot::Disk& disk : snapshot.disks) {
        if (disk.readOnly) {
            list.push_back({AgentNotice::Kind::problem,
                            agentFiguresText(disk.mount) +
                                QStringLiteral(" is read-only. The file system may have errors.")});
        }
    }
    for (const fernhold::AgentSnapshot::Disk& disk : snapshot.disks) {
        // A read-only disk already has its notice from the first pass, so no disk gets two. One
        // with less than a byte to fill is left out, as a share of nothing says nothing.
        if (disk.readOnly || agentFiguresFillable(disk) < 1) {
            continue;
        }
        const double share = disk.usedFraction();
        if (share >= fullDisk) {
            list.push_back(
                {AgentNotice::Kind::warning, agentFiguresText(disk.mount) + QStringLiteral(" is ") +
                                                 percent(share) + QStringLiteral(" full.")});
        }
    }
    for (const std::string& unit : snapshot.system.failedUnits) {
        const QString name = agentFiguresText(unit);
        list.push_back({AgentNotice::Kind::problem, name +
                                                        QStringLiteral(" failed. Check it with "
                                                                       "systemctl status ") +
                                                        name + QStringLiteral(".")});
    }
    // Without Docker data in the snapshot there is no notice, the same as with no troubled
    // container. However many containers are in trouble, they share one notice.
    if (snapshot.docker) {
        const std::vector<std::string> troubled = troubledContainers(*snapshot.docker, now);
        if (!troubled.empty()) {
            // The third value sets `showsDocker`, which is what later gives this notice its "Show"
            // button.
            list.push_back({AgentNotice::Kind::warning, dockerText(troubled), true});
        }
    }
    if (snapshot.system.rebootRequired) {
        list.push_back({AgentNotice::Kind::info,
                        QStringLiteral("Updates were installed that need a reboot.")});
    }
    return list;
}

QString AgentFigures::updateText(const QString& latestVersion) {
    return QStringLiteral("Agent ") + latestVersion +
           QStringLiteral(
               " is available. Run the update command on the server as root. It keeps the key "
               "and settings.");
}

QString AgentFigures::agentLine(const std::optional<AgentLink>& link, fernhold::Instant seen,
                                fernhold::Instant now) {
    QString version;
    if (link && link->version) {
        version = agentFiguresText(*link->version);
    }
    return QStringLiteral("Agent ") + version + QStringLiteral(" · ") + Format::ago(seen, now);
}

QString AgentFigures::invitationText(const std::optional<AgentLink>& link) {
    // Only the presence of a link is tested, here and in `invitationButton`, so the description
    // and the button switch wording together.
    if (!link) {
        return QStringLiteral(
            "The Hetzner API does not report what happens inside the server. Install the "
            "optional Corvane agent to see it here.");
    }
    return QStringLiteral("Agent setup is not finished. Corvane is waiting for the agent at ") +
           link->place() + QStringLiteral(".");
}

QString AgentFigures::invitationButton(const std::optional<AgentLink>& link) {
    return link ? QStringLiteral("Continue setup") : QStringLiteral("Set up agent");
}

}  // namespace corvane
