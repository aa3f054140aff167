#pragma once

#include <QFuture>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>
#include <string>

#include "corvane/core/Blocking.h"

namespace fernhold {
class HTTPTransport;
}

namespace corvane {

/// What the release feed announces: the newest version and the page to download it from.
///
/// The feed is a small JSON document served over HTTPS:
///   {"version": "1.4.0", "url": "https://example.org/corvane/releases/1.4.0"}
/// `version` is dotted decimal numbers (an initial "v" is allowed); `url` must be an https
/// address. Anything else is a malformed feed.
struct UpdateFeed {
    QString version;
    QUrl page;

    /// Throws std::runtime_error for a malformed feed.
    static UpdateFeed parse(const std::string& body);
};

/// -1, 0 or 1 as version `a` is older than, equal to or newer than `b` ("1.2" equals "1.2.0",
/// "1.10" is newer than "1.9"); none when either is not a dotted version.
std::optional<int> compareVersions(const QString& a, const QString& b);

/// The release feed at one address, read over the network with a transport of its own. It only
/// reads the feed; nothing is ever downloaded or run.
class ReleaseFeed {
public:
    explicit ReleaseFeed(QUrl address);

    const QUrl& address() const { return address_; }

    /// Whether a feed address may be used: https, or http to this computer's loopback address.
    static bool acceptable(const QUrl& address);

    /// Reads and parses the feed on the I/O pool; a refused address, an answer other than 200 or
    /// a malformed feed comes back as the outcome's error.
    QFuture<Outcome<UpdateFeed>> fetch() const;

private:
    QUrl address_;
    std::shared_ptr<fernhold::HTTPTransport> transport_;
};

}  // namespace corvane
