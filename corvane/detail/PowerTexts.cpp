/*
 * Turns power actions, request outcomes and server statuses into the texts shown on the page. The
 * functions keep no state; the wording of titles and details comes from the client library, and
 * only the outcome sentences are written here.
 */
#include "corvane/detail/PowerTexts.h"

#include <string>
#include <string_view>

#include "fernhold/client/HetznerError.h"

namespace corvane::powertexts {

namespace {

QString powerBoxText(std::string_view text) {
    // A string view need not end in a null character, so its length is passed along.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

QString title(fernhold::PowerAction action) {
    return powerBoxText(fernhold::title(action));
}

QString detail(fernhold::PowerAction action) {
    return powerBoxText(fernhold::detail(action));
}

QString message(fernhold::PowerAction action, const std::exception_ptr& error) {
    const QString actionTitle = powertexts::title(action);
    if (!error) {
        return actionTitle + QStringLiteral(" sent. The status updates in a few seconds.");
    }
    try {
        // An exception pointer can only be examined by throwing it again. It must not be null
        // here, which the test above ensures.
        std::rethrow_exception(error);
    } catch (const fernhold::HetznerError& refused) {
        if (refused.kind() == fernhold::HetznerError::Kind::api) {
            return QStringLiteral("Hetzner refused: ") +
                   QString::fromStdString(refused.code().value_or(std::string())) +
                   QLatin1Char('.');
        }
        return QStringLiteral("Could not send ") + actionTitle.toLower() + QLatin1Char('.');
    } catch (...) {
        return QStringLiteral("Could not reach Hetzner.");
    }
}

QString transitionText(fernhold::ServerStatus status) {
    QString raw = powerBoxText(fernhold::rawValue(status));
    // An empty raw value has no first letter to raise, so the result is then the ellipsis alone.
    if (!raw.isEmpty()) {
        raw[0] = raw[0].toUpper();
    }
    return raw + QChar(0x2026);
}

}  // namespace corvane::powertexts
