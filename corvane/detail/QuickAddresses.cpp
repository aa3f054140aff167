/*
 * Turns a server's public addresses and its project's settings into the texts and links behind the
 * page's quick actions. The address helpers report a missing address as no value, and sshURL()
 * builds on the IPv4 helper and on sshUser(), checking both results before either enters a link.
 * Everything is computed from the arguments alone, with no state kept between calls.
 */
#include "corvane/detail/QuickAddresses.h"

#include <QStringList>

#include "corvane/agentui/AgentSetupText.h"

namespace corvane::quickaddresses {

namespace {

QString quickAddress(const std::optional<fernhold::PublicNet::Address>& address) {
    return address ? QString::fromStdString(address->ip) : QString();
}

bool isIPv4Literal(const QString& text) {
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4) {
        return false;
    }
    for (const QString& part : parts) {
        if (part.isEmpty() || part.size() > 3 || (part.size() > 1 && part.front() == u'0')) {
            return false;
        }
        // The digits are checked before toInt(), which returns 0 for text it can't read and so
        // would let "abc" through the range test.
        for (QChar c : part) {
            if (c < u'0' || c > u'9') {
                return false;
            }
        }
        if (part.toInt() > 255) {
            return false;
        }
    }
    return true;
}

bool isLoginName(const QString& text) {
    if (text.isEmpty() || text.front() == u'-') {
        return false;
    }
    for (QChar c : text) {
        const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
        const bool digit = c >= u'0' && c <= u'9';
        if (!letter && !digit && c != u'.' && c != u'_' && c != u'-') {
            return false;
        }
    }
    return true;
}

}  // namespace

QString sshUser(const Project& project) {
    return project.sshUser.empty() ? QStringLiteral("root")
                                   : QString::fromStdString(project.sshUser);
}

std::optional<QString> ipv4Text(const fernhold::Server& server) {
    if (!server.publicNet.ipv4) {
        return std::nullopt;
    }
    return quickAddress(server.publicNet.ipv4);
}

std::optional<QString> ipv6Text(const fernhold::Server& server) {
    if (!server.publicNet.ipv6) {
        return std::nullopt;
    }
    return AgentSetupText::firstHost(quickAddress(server.publicNet.ipv6));
}

std::optional<QUrl> sshURL(const Project& project, const fernhold::Server& server) {
    const std::optional<QString> host = ipv4Text(server);
    const QString user = sshUser(project);
    // The host is tested for a value first, since the literal check dereferences it.
    if (!host || !isIPv4Literal(*host) || !isLoginName(user)) {
        return std::nullopt;
    }
    QUrl url;
    url.setScheme(QStringLiteral("ssh"));
    url.setUserName(user);
    url.setHost(*host);
    if (!url.isValid()) {
        return std::nullopt;
    }
    return url;
}

QUrl consoleURL(const QString& base, const Project& project, std::int64_t server) {
    if (project.consoleID) {
        return QUrl(base + QStringLiteral("/projects/") +
                    QString::fromStdString(*project.consoleID) + QStringLiteral("/servers/") +
                    QString::number(server) + QStringLiteral("/overview"));
    }
    return QUrl(base + QStringLiteral("/projects"));
}

}  // namespace corvane::quickaddresses
