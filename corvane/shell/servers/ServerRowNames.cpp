/*
 * Builds a row's object name by appending the server's decimal number.
 */
#include "corvane/shell/servers/ServerRowNames.h"

namespace corvane::serverrownames {

QString rowName(std::int64_t server) {
    return QStringLiteral("server%1").arg(server);
}

}  // namespace corvane::serverrownames
