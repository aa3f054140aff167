/*
 * Fetches a small JSON document that names a version and its download page, and compares version
 * texts. fetch() checks the address, sends one request in a background job and hands the body to
 * UpdateFeed::parse(), which accepts a feed only when its version and page are both usable.
 * Failures along the way are thrown as runtime errors inside the job. compareVersions() shares its
 * number parsing with the feed check, so a version that parse() accepts can also be compared.
 */
#include "corvane/core/ReleaseFeed.h"

#include <QStringList>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <vector>

#include "fernhold/client/CurlTransport.h"
#include "fernhold/support/JsonReader.h"

namespace corvane {

namespace {

// Turns " v1.10" into {1, 10}. Suffixes are not understood: "1.2-beta" gives nothing, and neither
// does "1..2", whose middle part is empty.
std::optional<std::vector<long long>> versionParts(QString text) {
    text = text.trimmed();
    if (text.startsWith(QLatin1Char('v')) || text.startsWith(QLatin1Char('V'))) {
        text.remove(0, 1);
    }
    if (text.isEmpty()) {
        return std::nullopt;
    }
    std::vector<long long> parts;
    for (const QString& part : text.split(QLatin1Char('.'))) {
        // Nine digits at most, so the conversion below cannot overflow.
        if (part.isEmpty() || part.size() > 9 ||
            !std::all_of(part.begin(), part.end(),
                         [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); })) {
            return std::nullopt;
        }
        parts.push_back(part.toLongLong());
    }
    return parts;
}

bool loopback(const QUrl& url) {
    const QString host = url.host();
    if (host == QLatin1String("localhost") || host == QLatin1String("::1")) {
        return true;
    }
    // 127.0.0.0/8, written as four decimal numbers.
    const QStringList parts = host.split(QLatin1Char('.'));
    if (parts.size() != 4 || parts.first() != QLatin1String("127")) {
        return false;
    }
    // A host name such as 127.a.b.c also has four parts, so each one must prove to be a number
    // from 0 to 255.
    return std::all_of(parts.begin(), parts.end(), [](const QString& part) {
        bool ok = false;
        const int value = part.toInt(&ok);
        return ok && value >= 0 && value <= 255;
    });
}

}  // namespace

std::optional<int> compareVersions(const QString& a, const QString& b) {
    auto left = versionParts(a);
    auto right = versionParts(b);
    if (!left || !right) {
        return std::nullopt;
    }
    // The shorter version is filled with zeros, so "1.2" equals "1.2.0". Parts compare as numbers
    // from the left, which puts "1.10" after "1.9".
    const size_t n = std::max(left->size(), right->size());
    left->resize(n, 0);
    right->resize(n, 0);
    if (*left < *right) {
        return -1;
    }
    return *left == *right ? 0 : 1;
}

UpdateFeed UpdateFeed::parse(const std::string& body) {
    const std::optional<nlohmann::ordered_json> document = fernhold::JsonReader::parseValue(body);
    if (!document || !document->is_object()) {
        throw std::runtime_error("The release feed is not a JSON object.");
    }
    auto text = [&document](const char* key) {
        auto it = document->find(key);
        if (it == document->end() || !it->is_string()) {
            throw std::runtime_error(std::string("The release feed has no text \"") + key + "\".");
        }
        return QString::fromStdString(it->get<std::string>());
    };
    // Strict mode makes a malformed address invalid instead of repairing it, so the check below
    // can refuse it.
    UpdateFeed feed{text("version"), QUrl(text("url"), QUrl::StrictMode)};
    if (!versionParts(feed.version)) {
        throw std::runtime_error("The release feed names no valid version.");
    }
    if (!feed.page.isValid() || feed.page.scheme() != QLatin1String("https") ||
        feed.page.host().isEmpty()) {
        throw std::runtime_error("The release feed's download page is not an https address.");
    }
    return feed;
}

ReleaseFeed::ReleaseFeed(QUrl address)
    : address_(std::move(address)), transport_(std::make_shared<fernhold::CurlTransport>()) {}

// Plain http is accepted for this machine only, where the request does not cross a network.
bool ReleaseFeed::acceptable(const QUrl& address) {
    if (!address.isValid() || address.host().isEmpty()) {
        return false;
    }
    return address.scheme() == QLatin1String("https") ||
           (address.scheme() == QLatin1String("http") && loopback(address));
}

QFuture<Outcome<UpdateFeed>> ReleaseFeed::fetch() const {
    const bool allowed = acceptable(address_);
    const std::string url = address_.toString(QUrl::FullyEncoded).toStdString();
    // The job holds its own share of the transport and a copy of the address, so it does not need
    // this object to outlive it. A refused address is reported from inside the job, like the other
    // failures, not thrown at the caller of fetch().
    return runBlocking([transport = transport_, url, allowed] {
        if (!allowed) {
            throw std::runtime_error("The release feed's address is not https.");
        }
        fernhold::HttpRequest request;
        request.url = url;
        request.headers = {{"Accept", "application/json"}};
        request.timeout = std::chrono::seconds(30);
        fernhold::TransportResult answer = transport->send(request);
        if (answer.response.statusCode != 200) {
            throw std::runtime_error("The release feed answered with status " +
                                     std::to_string(answer.response.statusCode) + ".");
        }
        return UpdateFeed::parse(answer.body);
    });
}

}  // namespace corvane
