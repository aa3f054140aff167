#pragma once

#include <QString>
#include <QUrl>

#include <cstdint>
#include <optional>

#include "corvane/core/Project.h"
#include "fernhold/models/Server.h"

namespace corvane {

/// The addresses the server page's quick actions open and copy, derived from the project and the
/// server.
namespace quickaddresses {

/// The project's SSH user, "root" when it is empty.
QString sshUser(const Project& project);
/// The server's public IPv4 address; none without one.
std::optional<QString> ipv4Text(const fernhold::Server& server);
/// The server's IPv6 network as an address: a text ending in "::/64" has each "::/64" replaced
/// by "::1"; any other text is kept.
std::optional<QString> ipv6Text(const fernhold::Server& server);
/// "ssh://user@address", only for a dotted IPv4 literal and a plain login name (letters, digits,
/// ".", "_", "-", not starting with "-"): anything else could reach the ssh handler as an option
/// or as another host.
std::optional<QUrl> sshURL(const Project& project, const fernhold::Server& server);
/// The server's page in the console when the project has a console ID, else the console's
/// project list.
QUrl consoleURL(const QString& base, const Project& project, std::int64_t server);

}  // namespace quickaddresses

}  // namespace corvane
