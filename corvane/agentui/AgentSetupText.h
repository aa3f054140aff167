#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "corvane/core/AgentLink.h"
#include "corvane/core/Project.h"
#include "fernhold/models/Server.h"
#include "fernhold/support/Instant.h"

namespace corvane {

/// What the agent setup page derives from its inputs and fields; pure, so every rule is tested
/// on its own.
struct AgentSetupText {
    /// The port an agent listens on unless told otherwise.
    static constexpr std::int64_t defaultPort = 7311;

    /// The port field read as a decimal number: an optional sign, digits and nothing else, within
    /// 64 bits; anything else, and anything outside 1 to 65535, is the default port.
    static std::int64_t portNumber(const QString& text);
    /// An IPv6 network in CIDR form as the address of its first host: "2001:db8::/64" becomes
    /// "2001:db8::1".
    static QString firstHost(const QString& network);
    /// Where the agent is reached for the chosen address kind; empty when the server lacks it.
    static QString host(const fernhold::Server& server, AgentAddress address,
                        const QString& custom);
    /// The address kinds offered for the server: its public IPv4 and IPv6 entries, its private
    /// network when attached to one, and always a custom address.
    static std::vector<AgentAddress> addresses(const fernhold::Server& server);
    /// "Public IPv4", "Public IPv6", "Private network", "Other address".
    static QString label(AgentAddress address);
    /// The link's place, or "port " and the port when there is no link.
    static QString place(const std::optional<AgentLink>& link, std::int64_t port);
    /// The names of the firewalls applied to the server, in order: the name from `firewalls`, or
    /// "#" and the number; references without a number are skipped.
    static QStringList firewallNames(const fernhold::Server& server,
                                     const std::map<std::int64_t, std::string>& firewalls);

    /// The firewall step's advice for the chosen address kind and port.
    struct FirewallAdvice {
        /// The sentence above the command.
        QString text;
        /// The console button's title; empty when there is none (no public address).
        QString button;
        /// The line under the button ("If ufw is active…"); empty for private addresses.
        QString ufwNote;
        /// The ufw command.
        QString command;
    };
    static FirewallAdvice firewall(AgentAddress address, const QStringList& names,
                                   std::int64_t port);
    /// The console's firewalls page of the project, or its projects page without a project
    /// number.
    static QUrl firewallsURL(const Project& project);
    /// "Agent 0.1.1 · last report 5 s ago · paired Jan 5, 2025", each part only when known.
    static QString pairedDetail(const std::optional<AgentLink>& link,
                                const std::optional<AgentState>& state, fernhold::Instant now);
    /// The update step's sentence.
    static QString updateText(const QString& latestVersion);
};

}  // namespace corvane
