/*
 * Turns a server and the data around it into the short texts of its page. The functions keep no
 * state: the data, and the current time where a duration is shown, come in as arguments.
 * stateSince finds the date that statusText and statusHelp take, and both cope with its absence.
 * The functions that look at actions take the first fitting entry as the newest, so they rely on
 * the list being sorted that way. Several missing values get a fixed word such as "None", "Off" or
 * "-" instead of an empty text.
 */
#include "corvane/detail/ServerFacts.h"

#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "corvane/detail/ServerPageState.h"
#include "corvane/kit/Format.h"
#include "corvane/kit/RowFacts.h"

namespace corvane::serverfacts {

namespace {

// N is deduced from the argument, so the lists of boot and stop commands may differ in length.
template <std::size_t N>
bool factsCommandIn(const std::array<std::string_view, N>& commands, const std::string& command) {
    return std::find(commands.begin(), commands.end(), command) != commands.end();
}

const QChar factsBullet(0x2022);

// Truncates, so 3.9 gives "3". The clamp comes before the cast because converting a double beyond
// the range of qint64 is undefined; NaN and the infinities give "0".
QString factsWholeNumber(double value) {
    if (!std::isfinite(value)) {
        return QStringLiteral("0");
    }
    return QString::number(static_cast<qint64>(std::trunc(std::clamp(value, -1e15, 1e15))));
}

}  // namespace

QString statusName(fernhold::ServerStatus status) {
    if (status == fernhold::ServerStatus::off) {
        return QStringLiteral("Off");
    }
    return rowfacts::capitalizedStatus(status);
}

QString hardwareLine(const fernhold::Server& server) {
    const fernhold::ServerType& type = server.serverType;
    // An empty cpuType is unequal to a filled optional, so a type that doesn't state it reads as
    // plain "vCPU".
    const bool dedicated = type.cpuType == std::optional<std::string>("dedicated");
    return Format::joined({
        QString::fromStdString(type.name).toUpper(),
        factsWholeNumber(type.cores) +
            (dedicated ? QStringLiteral(" dedicated vCPU") : QStringLiteral(" vCPU")),
        factsWholeNumber(type.memory) + QStringLiteral(" GB"),
        factsWholeNumber(type.disk) + QStringLiteral(" GB"),
        Format::place(server.location),
    });
}

std::optional<Since> stateSince(const fernhold::Server& server,
                                const std::vector<fernhold::ServerAction>& actions,
                                bool actionsLoaded) {
    // An empty list that has not loaded looks just like one without boot commands. Without this
    // check a running server would show the time since its creation until the actions arrive.
    if (!actionsLoaded) {
        return std::nullopt;
    }
    switch (server.status) {
        case fernhold::ServerStatus::running:
            // A boot command that did not succeed is passed over and the search goes on to older
            // ones: after a failed start at 12:00 and a successful one at 9:00, the date is 9:00.
            for (const fernhold::ServerAction& action : actions) {
                if (factsCommandIn(ServerPageState::bootCommands, action.command) &&
                    action.status == "success") {
                    return Since{action.started, true};
                }
            }
            // No successful boot in the list, so the server counts as running since its creation;
            // false makes statusHelp say so.
            return Since{server.created, false};
        case fernhold::ServerStatus::off:
            for (const fernhold::ServerAction& action : actions) {
                if (factsCommandIn(ServerPageState::stopCommands, action.command)) {
                    return Since{action.started, true};
                }
            }
            return std::nullopt;
        default:
            return std::nullopt;
    }
}

QString statusText(fernhold::ServerStatus status, const std::optional<Since>& since,
                   fernhold::Instant now) {
    if (!since) {
        return statusName(status);
    }
    return Format::joined({statusName(status), Format::compactDuration(since->date, now)});
}

std::optional<QString> statusHelp(fernhold::ServerStatus status, const std::optional<Since>& since,
                                  fernhold::Instant now) {
    if (!since) {
        return std::nullopt;
    }
    // Gives the exact duration where statusText gives the compact one, then the date in local
    // time, then a sentence on its source chosen by fromAction.
    return statusName(status) + QStringLiteral(" for ") + Format::exactDuration(since->date, now) +
           QStringLiteral(". Since ") + Format::dateTime(Format::localDateTime(since->date)) +
           QStringLiteral(". ") +
           (since->fromAction
                ? QStringLiteral("Counted from the last start, stop or restart made through "
                                 "Hetzner.")
                : QStringLiteral("Counted from when the server was created. Restarts from inside "
                                 "the OS are not visible to the API."));
}

QString trafficText(const fernhold::Server& server) {
    if (!server.includedTraffic) {
        return QStringLiteral("-");
    }
    // Missing outgoing traffic counts as 0. The check above asks only whether a quota is present,
    // so a quota of 0 is still shown as one.
    return Format::size(server.outgoingTraffic.value_or(0)) + QStringLiteral(" of ") +
           Format::size(*server.includedTraffic);
}

QString maskedAddress(const QString& address) {
    QString masked;
    masked.reserve(address.size());
    for (QChar c : address) {
        masked.append(c.isLetterOrNumber() ? factsBullet : c);
    }
    return masked;
}

QString addressText(const fernhold::Server& server, bool showsIP) {
    if (!server.publicNet.ipv4) {
        return QStringLiteral("None");
    }
    const QString address = QString::fromStdString(server.publicNet.ipv4->ip);
    return showsIP ? address : maskedAddress(address);
}

QString alertText(fernhold::ServerAlertOverride::Mode mode) {
    // There is no default case, so compilers can warn when a new mode is not handled; the return
    // after the switch covers a value outside the enumerators.
    switch (mode) {
        case fernhold::ServerAlertOverride::Mode::global:
            return QStringLiteral("Global rules");
        case fernhold::ServerAlertOverride::Mode::custom:
            return QStringLiteral("Custom");
        case fernhold::ServerAlertOverride::Mode::off:
            return QStringLiteral("Off");
    }
    return QStringLiteral("Global rules");
}

QString alertSymbol(fernhold::ServerAlertOverride::Mode mode) {
    return mode == fernhold::ServerAlertOverride::Mode::off ? QStringLiteral("bell.slash")
                                                            : QStringLiteral("bell");
}

QString backupsText(const fernhold::Server& server) {
    if (!server.backupWindow) {
        return QStringLiteral("Off");
    }
    return QStringLiteral("Enabled · ") + QString::fromStdString(*server.backupWindow) +
           QStringLiteral(" UTC");
}

QString firewallText(const fernhold::Server& server,
                     const std::map<std::int64_t, std::string>& names) {
    // A missing list and an empty one read the same.
    if (!server.publicNet.firewalls || server.publicNet.firewalls->empty()) {
        return QStringLiteral("None");
    }
    QStringList parts;
    // Keeps the order of the server's list. With id 5 known as "web" and a pending id 9 that names
    // lacks, the result is "web, #9 (pending)".
    for (const fernhold::PublicNet::FirewallRef& ref : *server.publicNet.firewalls) {
        QString part;
        if (!ref.id) {
            part = QStringLiteral("#?");
        } else if (auto named = names.find(*ref.id); named != names.end()) {
            part = QString::fromStdString(named->second);
        } else {
            part = u'#' + QString::number(*ref.id);
        }
        if (ref.status == std::optional<std::string>("pending")) {
            part += QStringLiteral(" (pending)");
        }
        parts << part;
    }
    return parts.join(QStringLiteral(", "));
}

QString age(fernhold::Instant date, fernhold::Instant now) {
    // A future date gives a negative count, which takes the minutes branch and is raised to 1. The
    // divisions drop the remainder: 3599 seconds give "59 min", 3600 give "1 h", 86399 give "23 h"
    // and 86400 give "1 d".
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now - date).count();
    if (seconds < 3600) {
        return QString::number(std::max<std::int64_t>(1, seconds / 60)) + QStringLiteral(" min");
    }
    if (seconds < 86400) {
        return QString::number(seconds / 3600) + QStringLiteral(" h");
    }
    return QString::number(seconds / 86400) + QStringLiteral(" d");
}

QString commandTitle(const std::string& command) {
    QString title = QString::fromStdString(command);
    // Has to come before the underscores are replaced, or the pattern would no longer match. It is
    // removed wherever it stands: "change_server_type" becomes "change_type" and then "Change
    // type".
    title.remove(QStringLiteral("_server"));
    title.replace(u'_', u' ');
    // An empty title has no first character to change, and indexing it would be out of range.
    if (!title.isEmpty()) {
        title[0] = title[0].toUpper();
    }
    return title;
}

QString lastActionTitle(const std::vector<fernhold::ServerAction>& actions, fernhold::Instant now) {
    if (actions.empty()) {
        return QStringLiteral("Last action");
    }
    return QStringLiteral("Last action · ") + age(actions.front().started, now) +
           QStringLiteral(" ago");
}

QString lastActionText(const std::vector<fernhold::ServerAction>& actions) {
    if (actions.empty()) {
        return QStringLiteral("None in 90 days");
    }
    return commandTitle(actions.front().command);
}

Protection protection(const fernhold::Server::Protection& protection) {
    // Both locks are tested first, since either single test below would also be true then and name
    // just one of them. A rebuild lock alone gets no accent.
    if (protection.delete_ && protection.rebuild) {
        return {QStringLiteral("Delete and rebuild locked"), true};
    }
    if (protection.delete_) {
        return {QStringLiteral("Delete locked"), true};
    }
    if (protection.rebuild) {
        return {QStringLiteral("Rebuild locked"), false};
    }
    return {QStringLiteral("Off"), false};
}

Price price(const fernhold::Server& server, const fernhold::CostEstimator& estimator,
            const fernhold::CostReport& report) {
    const QString currency = QString::fromStdString(report.currency);
    // A price the user entered wins over the list price and is shown as it is, without regard to
    // the report's price kind; only its currency comes from the report.
    if (std::optional<fernhold::Decimal> user = estimator.userPrice(server.id)) {
        return {QStringLiteral("Your price"),
                Format::currency(*user, currency, 2) + QStringLiteral(" a month"),
                QStringLiteral("The monthly price you entered. Click to change or clear it.")};
    }
    const QString listHelp = QStringLiteral(
        "Hetzner's list price for this server type. Click to enter the price you "
        "pay.");
    if (std::optional<fernhold::LocationPrice> list = estimator.listPrice(server)) {
        return {QStringLiteral("List price"),
                Format::currency(list->priceMonthly.value(report.priceKind), currency, 2) +
                    QStringLiteral(" a month"),
                listHelp};
    }
    // Without a list price the help still offers to enter one's own.
    return {QStringLiteral("List price"), QStringLiteral("Unknown"), listHelp};
}

fernhold::Decimal costSum(const fernhold::CostReport& report, std::int64_t server) {
    fernhold::Decimal sum;
    for (const fernhold::CostLine& line : report.lines) {
        // The kind is checked along with the id because a line for another kind of resource could
        // carry the same number. Server and backup lines both count: 4.00 and 0.80 for one server
        // give 4.80.
        if ((line.kind == fernhold::CostLine::Kind::server ||
             line.kind == fernhold::CostLine::Kind::backup) &&
            line.resourceID == server) {
            sum += line.monthToDate;
        }
    }
    return sum;
}

QString costText(const fernhold::CostReport& report, std::int64_t server) {
    return Format::currency(costSum(report, server), QString::fromStdString(report.currency), 2);
}

}  // namespace corvane::serverfacts
