/*
 * Titles the automatic entry by the environment read from the server's labels; the picker compares
 * these titles to decide whether to rebuild.
 */
#include "corvane/kit/EnvironmentTitles.h"

#include "corvane/core/ServerEnvironment.h"

namespace corvane::environmenttitles {

QString automatic(const fernhold::Server& server) {
    if (auto environment = environmentFromLabels(server.labels)) {
        return QStringLiteral("Automatic (") + QString::fromUtf8(name(*environment)) +
               QStringLiteral(", from label)");
    }
    return QStringLiteral("Automatic");
}

}  // namespace corvane::environmenttitles
