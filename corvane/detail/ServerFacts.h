#pragma once

#include <QString>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "fernhold/engine/CostEstimator.h"
#include "fernhold/engine/CostReport.h"
#include "fernhold/engine/ServerAlertOverride.h"
#include "fernhold/models/Server.h"
#include "fernhold/models/ServerAction.h"
#include "fernhold/support/Decimal.h"
#include "fernhold/support/Instant.h"

namespace corvane {

/// The texts of a server page's facts (the hardware line under its name and the fact tiles),
/// derived from the server, its recent actions (newest first), the project's firewall names, the
/// alert override and the project's costs.
namespace serverfacts {

/// The hardware line under the name: type name in upper case, cores ("dedicated vCPU" for
/// dedicated cores), memory, disk and place, joined with " · ". Numbers lose their fraction.
QString hardwareLine(const fernhold::Server& server);

/// Since when the server has been in its present state.
struct Since {
    fernhold::Instant date{};
    /// True when a start, stop or restart through the provider gives the date; false when it is
    /// the server's creation.
    bool fromAction = false;

    friend bool operator==(const Since&, const Since&) = default;
};

/// Nothing before the actions have loaded. A running server: the newest boot command that
/// succeeded, else its creation. A stopped server: the newest stop command whatever its status,
/// else nothing. Any other status: nothing.
std::optional<Since> stateSince(const fernhold::Server& server,
                                const std::vector<fernhold::ServerAction>& actions,
                                bool actionsLoaded);

/// "Running", "Initializing", ... and "Off".
QString statusName(fernhold::ServerStatus status);

/// The name, and with a date " · " and the compact time since it.
QString statusText(fernhold::ServerStatus status, const std::optional<Since>& since,
                   fernhold::Instant now);
/// "Running for 2 days, 3h. Since Jan 5, 2025 3:04 PM. " and where the date comes from; none
/// without a date.
std::optional<QString> statusHelp(fernhold::ServerStatus status, const std::optional<Since>& since,
                                  fernhold::Instant now);

/// Outgoing traffic " of " the included traffic; "-" without a quota.
QString trafficText(const fernhold::Server& server);

/// Every letter and digit replaced by a bullet, everything else kept: "•••.•.•.••".
QString maskedAddress(const QString& address);
/// "None" without a public IPv4, else the address in clear or masked.
QString addressText(const fernhold::Server& server, bool showsIP);

/// "Global rules", "Custom" or "Off".
QString alertText(fernhold::ServerAlertOverride::Mode mode);
/// "bell", or "bell.slash" when alerts are off.
QString alertSymbol(fernhold::ServerAlertOverride::Mode mode);

/// "Enabled · <window> UTC", or "Off" without a backup window.
QString backupsText(const fernhold::Server& server);

/// The server's firewalls by name where known ("#<id>" where not, "#?" without an id), a pending
/// one marked " (pending)", joined with ", "; "None" without any.
QString firewallText(const fernhold::Server& server,
                     const std::map<std::int64_t, std::string>& names);

/// The whole minutes (at least 1), hours or days since the date: "5 min", "3 h", "12 d". A date
/// in the future gives "1 min".
QString age(fernhold::Instant date, fernhold::Instant now);
/// A command as a title: "_server" dropped, underscores as blanks, the first letter upper-cased
/// ("shutdown_server" gives "Shutdown", "attach_iso" gives "Attach iso").
QString commandTitle(const std::string& command);
/// "Last action", or "Last action · 3 h ago" for the newest action.
QString lastActionTitle(const std::vector<fernhold::ServerAction>& actions, fernhold::Instant now);
/// The newest action's command as a title; "None in 90 days" without actions.
QString lastActionText(const std::vector<fernhold::ServerAction>& actions);

/// The protection tile's value and whether it carries the green accent (deletion locked).
struct Protection {
    QString text;
    bool accent = false;
};
Protection protection(const fernhold::Server::Protection& protection);

/// The price tile: the user's price, else the list price in the report's price kind.
struct Price {
    QString title;
    QString value;
    QString help;
};
Price price(const fernhold::Server& server, const fernhold::CostEstimator& estimator,
            const fernhold::CostReport& report);

/// The month so far of the server's own and its backup lines; zero without any.
fernhold::Decimal costSum(const fernhold::CostReport& report, std::int64_t server);
/// The cost sum as money in the report's currency.
QString costText(const fernhold::CostReport& report, std::int64_t server);

inline const QString costHelp =
    QStringLiteral("Estimated cost of this server and its backups since the start of the month.");

}  // namespace serverfacts

}  // namespace corvane
