/*
 * Turns what is known about a server, its agent link and the user's typing into the values and
 * sentences of the agent setup. The functions keep no state, so a result depends on the arguments
 * and fixed settings alone. The typical path runs from addresses(), which lists the choices,
 * through host() and portNumber(), which settle where the agent is reached, to firewall(), which
 * takes the names from firewallNames() and words the advice. Missing data leads to an empty text,
 * a default or a shorter sentence, not to an error.
 */
#include "corvane/agentui/AgentSetupText.h"

#include <limits>

#include "corvane/CorvaneConfig.h"
#include "corvane/kit/Format.h"

namespace corvane {

// Reads an optional sign followed by ASCII digits and falls back to defaultPort for anything else,
// so a caller gets a usable port whatever was typed. "+8080" and "08080" both give 8080; an empty
// text, a lone sign, " 80" with its blank, "-5" and "65536" give the default.
std::int64_t AgentSetupText::portNumber(const QString& text) {
    qsizetype at = 0;
    bool negative = false;
    if (at < text.size() && (text[at] == u'+' || text[at] == u'-')) {
        negative = text[at] == u'-';
        ++at;
    }
    if (at == text.size()) {
        return defaultPort;
    }
    // Accumulated as a negative number so that the 64-bit minimum still reads.
    constexpr std::int64_t lowest = std::numeric_limits<std::int64_t>::min();
    std::int64_t value = 0;
    for (; at < text.size(); ++at) {
        const char16_t c = text[at].unicode();
        if (c < u'0' || c > u'9') {
            return defaultPort;
        }
        const int digit = c - u'0';
        // Tests before multiplying, as signed overflow is undefined. Division rounds towards zero,
        // which makes the bound exact: at -922337203685477580 a further 8 still fits and reaches
        // the minimum, while a 9 moves the bound to -922337203685477579 and is refused.
        if (value < (lowest + digit) / 10) {
            return defaultPort;
        }
        value = value * 10 - digit;
    }
    if (!negative) {
        // The minimum has no positive counterpart in 64 bits, so negating it would overflow.
        if (value == lowest) {
            return defaultPort;
        }
        value = -value;
    }
    return value >= 1 && value <= 65535 ? value : defaultPort;
}

// Swaps a trailing "::/64" for "::1", so "x::/64" becomes "x::1". Text with another ending, such
// as a plain address or a different prefix length, is returned unchanged.
QString AgentSetupText::firstHost(const QString& network) {
    static const QString prefix = QStringLiteral("::/64");
    if (!network.endsWith(prefix)) {
        return network;
    }
    return network.left(network.size() - prefix.size()) + QStringLiteral("::1");
}

namespace {
// Strips spaces and tabs only; a line break at either end stays. For a text of nothing but blanks
// the first loop runs up to `end`, and the result is empty.
QString agentSetupTrimBlanks(const QString& text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (start < end && blank(text[start])) {
        ++start;
    }
    while (end > start && blank(text[end - 1])) {
        --end;
    }
    return text.mid(start, end - start);
}
}  // namespace

// Gives an empty text when the server lacks the chosen kind of address, or when the custom entry
// is blank, so callers must be ready for one. Of several private networks the first one counts.
QString AgentSetupText::host(const fernhold::Server& server, AgentAddress address,
                             const QString& custom) {
    switch (address) {
        case AgentAddress::publicIPv4:
            return server.publicNet.ipv4 ? QString::fromStdString(server.publicNet.ipv4->ip)
                                         : QString();
        case AgentAddress::publicIPv6:
            return server.publicNet.ipv6
                       ? firstHost(QString::fromStdString(server.publicNet.ipv6->ip))
                       : QString();
        case AgentAddress::privateNetwork:
            return server.privateNet && !server.privateNet->empty()
                       ? QString::fromStdString(server.privateNet->front().ip)
                       : QString();
        case AgentAddress::custom:
            return agentSetupTrimBlanks(custom);
    }
    return {};
}

// Uses the same conditions as host(), so a server address is offered only if host() has an entry
// to read it from.
std::vector<AgentAddress> AgentSetupText::addresses(const fernhold::Server& server) {
    std::vector<AgentAddress> offered;
    if (server.publicNet.ipv4) {
        offered.push_back(AgentAddress::publicIPv4);
    }
    if (server.publicNet.ipv6) {
        offered.push_back(AgentAddress::publicIPv6);
    }
    if (server.privateNet && !server.privateNet->empty()) {
        offered.push_back(AgentAddress::privateNetwork);
    }
    // Needs nothing from the server, so the list is never empty.
    offered.push_back(AgentAddress::custom);
    return offered;
}

QString AgentSetupText::label(AgentAddress address) {
    switch (address) {
        case AgentAddress::publicIPv4:
            return QStringLiteral("Public IPv4");
        case AgentAddress::publicIPv6:
            return QStringLiteral("Public IPv6");
        case AgentAddress::privateNetwork:
            return QStringLiteral("Private network");
        case AgentAddress::custom:
            return QStringLiteral("Other address");
    }
    return {};
}

// An existing link names its own place and `port` is then ignored. Without one, 9000 reads "port
// 9000".
QString AgentSetupText::place(const std::optional<AgentLink>& link, std::int64_t port) {
    return link ? link->place() : QStringLiteral("port ") + QString::number(port);
}

QStringList AgentSetupText::firewallNames(const fernhold::Server& server,
                                          const std::map<std::int64_t, std::string>& firewalls) {
    QStringList names;
    if (!server.publicNet.firewalls) {
        return names;
    }
    for (const auto& ref : *server.publicNet.firewalls) {
        // Without an id there is neither a name to look up nor a number to show.
        if (!ref.id) {
            continue;
        }
        auto found = firewalls.find(*ref.id);
        // A firewall absent from the map still counts, as "#42" for id 42. Leaving it out could
        // empty the list, and firewall() would then tell the user that the server has none.
        names.append(found != firewalls.end() ? QString::fromStdString(found->second)
                                              : QStringLiteral("#") + QString::number(*ref.id));
    }
    return names;
}

// An empty `names` is taken to mean that no firewall is attached. The names matter for public
// addresses only; for the others `button` and `ufwNote` stay unset, as the advice is a single ufw
// command.
AgentSetupText::FirewallAdvice AgentSetupText::firewall(AgentAddress address,
                                                        const QStringList& names,
                                                        std::int64_t port) {
    const QString portText = QString::number(port);
    FirewallAdvice advice;
    if (isPublic(address)) {
        if (!names.isEmpty()) {
            advice.text =
                QStringLiteral("This server uses the firewall ") +
                names.join(QStringLiteral(", ")) +
                QStringLiteral(". In the Hetzner Console, add an inbound rule: TCP, port ") +
                portText +
                QStringLiteral(
                    ". If your computer has a fixed IP address, set it as the "
                    "source.");
            advice.button = QStringLiteral("Open firewall in the Console");
        } else {
            advice.text = QStringLiteral(
                              "This server has no Hetzner Cloud Firewall, so the port is open to "
                              "the internet once the agent runs. To limit who can reach it, add a "
                              "firewall with an inbound rule for TCP port ") +
                          portText + QStringLiteral(".");
            advice.button = QStringLiteral("Open firewalls in the Console");
        }
        advice.ufwNote = QStringLiteral("If ufw is active on the server, also run:");
        advice.command = QStringLiteral("sudo ufw allow ") + portText + QStringLiteral("/tcp");
        return advice;
    }
    advice.text = QStringLiteral(
        "No public firewall rule is needed. If ufw is active on the server, allow the port on the "
        "private interface:");
    // Only two kinds are told apart here: the private network gets a rule by source range, and
    // whatever else isPublic() turns down gets the one for the tailscale0 interface.
    advice.command = address == AgentAddress::privateNetwork
                         ? QStringLiteral("sudo ufw allow from 10.0.0.0/8 to any port ") +
                               portText + QStringLiteral(" proto tcp")
                         : QStringLiteral("sudo ufw allow in on tailscale0 to any port ") +
                               portText + QStringLiteral(" proto tcp");
    return advice;
}

// Without a console id the link stops at the list of projects, where the user picks one.
QUrl AgentSetupText::firewallsURL(const Project& project) {
    QString address = QString::fromUtf8(config::consoleBase) + QStringLiteral("/projects");
    if (project.consoleID) {
        address += QStringLiteral("/") + QString::fromStdString(*project.consoleID) +
                   QStringLiteral("/firewalls");
    }
    return QUrl(address);
}

// Each part appears only if its value is known, and join() puts the dot just between parts. With a
// version and a pairing date but no report the text has two parts and one dot; with nothing known
// it is empty.
QString AgentSetupText::pairedDetail(const std::optional<AgentLink>& link,
                                     const std::optional<AgentState>& state,
                                     fernhold::Instant now) {
    QStringList parts;
    if (link && link->version) {
        parts.append(QStringLiteral("Agent ") + QString::fromStdString(*link->version));
    }
    if (state && state->seen) {
        parts.append(QStringLiteral("last report ") + Format::ago(*state->seen, now));
    }
    if (link && link->pairedAt) {
        parts.append(QStringLiteral("paired ") +
                     Format::abbreviatedDate(Format::localDateTime(*link->pairedAt).date()));
    }
    return parts.join(QStringLiteral(" \u00B7 "));
}

// The wording says "Run this", so the update command has to be shown along with it.
QString AgentSetupText::updateText(const QString& latestVersion) {
    return QStringLiteral("Agent ") + latestVersion +
           QStringLiteral(
               " is available. Run this on the server to update. It keeps the key and "
               "settings.");
}

}  // namespace corvane
