/*
 * Asks a release feed whether a newer version exists and reports the answer. check() fetches the
 * feed, UpdateFeed::parse() validates it and compareVersions() sets it against the running
 * version; the result is then signalled and returned. A check starts from the timer, which
 * presents only an available release, or from checkForUpdates(), which presents whatever came
 * back. Updates wraps a checker that may be absent and mirrors its state in fields of its own,
 * with a signal for each change.
 */
#include "corvane/shell/Updates.h"

#include "fernhold/support/JsonReader.h"

#include <QDesktopServices>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <stdexcept>

#include "corvane/CorvaneConfig.h"
#include "corvane/core/Blocking.h"
#include "corvane/platform/DefaultsStore.h"
#include "fernhold/client/CurlTransport.h"

namespace corvane {

namespace {

// These names are the saved format: under a renamed key the constructor finds no earlier value and
// keeps its initial one.
constexpr const char* automaticKey = "updateChecksAutomatically";
constexpr const char* lastCheckKey = "updateLastCheck";

// Splits a version into numbers, so that parts compare by value and not as text: " v1.10.0" gives
// 1, 10, 0. One leading v or V is dropped. Anything but digits between the dots makes the whole
// version unreadable, so "1.2-beta" gives null.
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
        // Nine digits at most keep the number well inside a long long, so the conversion below
        // cannot overflow. The empty part in "1..2" or "1." is refused too. The explicit 0 to 9
        // range leaves out digits of other scripts, which QChar::isDigit() would accept.
        if (part.isEmpty() || part.size() > 9 ||
            !std::all_of(part.begin(), part.end(),
                         [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); })) {
            return std::nullopt;
        }
        parts.push_back(part.toLongLong());
    }
    return parts;
}

// Judges the host by its text alone, without a name lookup: a name that merely resolves to this
// machine does not count.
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
    return std::all_of(parts.begin(), parts.end(), [](const QString& part) {
        bool ok = false;
        const int value = part.toInt(&ok);
        return ok && value >= 0 && value <= 255;
    });
}

}  // namespace

// Gives -1, 0 or 1 for a older than, equal to or newer than b, and null when either cannot be
// read. The first differing part decides, so "1.10" is newer than "1.9".
std::optional<int> compareVersions(const QString& a, const QString& b) {
    auto left = versionParts(a);
    auto right = versionParts(b);
    if (!left || !right) {
        return std::nullopt;
    }
    // The shorter version is filled up with zeros; otherwise the vector comparison would rank
    // "1.2" below "1.2.0" instead of equal to it.
    const size_t n = std::max(left->size(), right->size());
    left->resize(n, 0);
    right->resize(n, 0);
    if (*left < *right) {
        return -1;
    }
    return *left == *right ? 0 : 1;
}

// Returns a feed only when its version is readable and its page is an https address with a host;
// everything else throws a runtime_error, whose text check() passes on as the result's error.
UpdateFeed UpdateFeed::parse(const std::string& body) {
    // The library's reader refuses a feed nested too deeply before nlohmann's recursive parser
    // sees it.
    try {
        fernhold::JsonReader::parse(body);
    } catch (const std::exception&) {
        throw std::runtime_error("The release feed is not a JSON object.");
    }
    // With exceptions off, a body nlohmann cannot parse comes back as a discarded value, which is
    // not an object and so fails the same test as an array or a number.
    const nlohmann::json document = nlohmann::json::parse(body, nullptr, false);
    if (!document.is_object()) {
        throw std::runtime_error("The release feed is not a JSON object.");
    }
    auto text = [&document](const char* key) {
        auto it = document.find(key);
        if (it == document.end() || !it->is_string()) {
            throw std::runtime_error(std::string("The release feed has no text \"") + key + "\".");
        }
        return QString::fromStdString(it->get<std::string>());
    };
    // Strict mode makes a malformed address invalid, to be refused below, where the tolerant mode
    // would try to repair it.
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

UpdateChecker::UpdateChecker(QUrl feed, QString currentVersion,
                             std::shared_ptr<fernhold::HTTPTransport> transport,
                             std::shared_ptr<DefaultsStore> defaults, std::shared_ptr<Clock> clock,
                             QObject* parent)
    : QObject(parent),
      feed_(std::move(feed)),
      currentVersion_(std::move(currentVersion)),
      transport_(std::move(transport)),
      defaults_(std::move(defaults)),
      clock_(std::move(clock)) {
    timer_.setSingleShot(true);
    // Only an available release is presented here, so an automatic check that finds nothing new or
    // fails opens no dialog.
    connect(&timer_, &QTimer::timeout, this, [this] {
        thenOn(this, check(), [this](const UpdateCheckResult& result) {
            if (result.kind == UpdateCheckResult::Kind::available && presenter_) {
                presenter_(result);
            }
        });
    });
    if (defaults_) {
        // A missing value or one of another type is passed over and the member keeps its initial
        // value. Both values must be read before schedule() at the end, which works from them.
        if (auto on = defaults_->value(automaticKey); on && on->is_boolean()) {
            automatic_ = on->get<bool>();
        }
        if (auto last = defaults_->value(lastCheckKey); last && last->is_number_integer()) {
            lastCheck_ = fernhold::Instant(std::chrono::seconds(last->get<long long>()));
        }
    }
    schedule();
}

bool UpdateChecker::acceptableFeed(const QUrl& feed) {
    if (!feed.isValid() || feed.host().isEmpty()) {
        return false;
    }
    return feed.scheme() == QLatin1String("https") ||
           (feed.scheme() == QLatin1String("http") && loopback(feed));
}

QFuture<UpdateCheckResult> UpdateChecker::check() {
    using Kind = UpdateCheckResult::Kind;
    // This refusal returns a finished future before anything is sent; the saved state, the timer
    // and the checked signal stay untouched.
    if (!acceptableFeed(feed_)) {
        UpdateCheckResult failed{
            Kind::failed, {}, {}, QStringLiteral("The release feed's address is not https.")};
        return QtFuture::makeReadyFuture(failed);
    }
    const std::string url = feed_.toString(QUrl::FullyEncoded).toStdString();
    // The blocking work gets its own copies of the transport pointer and the address and does not
    // capture this, so it never reads the checker's members while it runs.
    auto transport = transport_;
    return thenOn(
        this, runBlocking([transport, url] {
            fernhold::HttpRequest request;
            request.url = url;
            request.headers = {{"Accept", "application/json"}};
            request.timeout = std::chrono::seconds(30);
            fernhold::TransportResult answer = transport->send(request);
            // Only status 200 counts as an answer; even another success status such as 204 throws
            // and ends as a failed result.
            if (answer.response.statusCode != 200) {
                throw std::runtime_error("The release feed answered with status " +
                                         std::to_string(answer.response.statusCode) + ".");
            }
            return UpdateFeed::parse(answer.body);
        }),
        [this](const Outcome<UpdateFeed>& outcome) {
            UpdateCheckResult result;
            if (outcome.ok()) {
                const UpdateFeed& feed = outcome.value();
                // The feed's version was validated by parse(), so the order is null only when the
                // running version cannot be read. That case counts as up to date, and the page
                // stays empty.
                const std::optional<int> order = compareVersions(feed.version, currentVersion_);
                result.version = feed.version;
                result.kind = order && *order > 0 ? Kind::available : Kind::upToDate;
                if (result.kind == Kind::available) {
                    result.page = feed.page;
                }
                lastCheck_ = clock_->now();
            } else {
                result.kind = Kind::failed;
                // The outcome carries an exception pointer, whose message can only be reached by
                // throwing it again. The second handler covers types outside std::exception, which
                // have no message.
                try {
                    std::rethrow_exception(outcome.error());
                } catch (const std::exception& e) {
                    result.error = QString::fromUtf8(e.what());
                } catch (...) {
                    result.error = QStringLiteral("The release feed could not be read.");
                }
            }
            // State is stored and the timer set before the signal, so a listener that reads the
            // checker or flips its switch works on what this check left behind.
            store();
            schedule();
            Q_EMIT checked(result);
            return result;
        });
}

void UpdateChecker::checkForUpdates() {
    thenOn(this, check(), [this](const UpdateCheckResult& result) {
        if (presenter_) {
            presenter_(result);
        }
    });
}

void UpdateChecker::setAutomaticallyChecks(bool on) {
    if (on == automatic_) {
        return;
    }
    automatic_ = on;
    store();
    schedule();
}

// Stops the running timer first, so at most one automatic check is ever waiting. With automatic
// checks off it stays stopped.
void UpdateChecker::schedule() {
    timer_.stop();
    if (!automatic_) {
        return;
    }
    std::chrono::milliseconds wait{0};
    if (lastCheck_) {
        const auto since =
            std::chrono::duration_cast<std::chrono::milliseconds>(clock_->now() - *lastCheck_);
        // What is left of the interval since the last check. If the interval were 24 hours, a
        // check 20 hours ago would leave 4; one 30 hours ago would leave minus 6, which is raised
        // to 0 and runs at once.
        wait = std::max(
            std::chrono::milliseconds(0),
            std::chrono::duration_cast<std::chrono::milliseconds>(automaticInterval) - since);
    }
    timer_.start(wait);
}

void UpdateChecker::store() {
    if (!defaults_) {
        return;
    }
    defaults_->setValue(automaticKey, automatic_);
    if (lastCheck_) {
        // Saved as whole seconds since the epoch, the unit the constructor reads back; a fraction
        // of a second is lost.
        defaults_->setValue(lastCheckKey, std::chrono::duration_cast<std::chrono::seconds>(
                                              lastCheck_->time_since_epoch())
                                              .count());
    }
}

// Shows the box without blocking. It has no parent and deletes itself when closed, so nothing here
// keeps a pointer to it.
void UpdateChecker::presentInDialog(const UpdateCheckResult& result) {
    auto* box = new QMessageBox;
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowTitle(QStringLiteral("Corvane"));
    // Keeps Qt from guessing at rich text in the message, part of which comes from the feed.
    box->setTextFormat(Qt::PlainText);
    switch (result.kind) {
        case UpdateCheckResult::Kind::available: {
            box->setIcon(QMessageBox::Information);
            box->setText(QStringLiteral("Corvane %1 is available.").arg(result.version));
            box->setInformativeText(
                QStringLiteral("You have version %1. The download page opens in your browser.")
                    .arg(Updates::version()));
            QPushButton* download =
                box->addButton(QStringLiteral("Download"), QMessageBox::AcceptRole);
            box->addButton(QStringLiteral("Later"), QMessageBox::RejectRole);
            // Copied because the click comes after this function has returned, when the result it
            // refers to may be gone.
            const QUrl page = result.page;
            QObject::connect(download, &QPushButton::clicked, box,
                             [page] { QDesktopServices::openUrl(page); });
            break;
        }
        case UpdateCheckResult::Kind::upToDate:
            box->setIcon(QMessageBox::Information);
            box->setText(
                QStringLiteral("Corvane %1 is the newest version.").arg(Updates::version()));
            box->addButton(QMessageBox::Ok);
            break;
        case UpdateCheckResult::Kind::failed:
            box->setIcon(QMessageBox::Warning);
            box->setText(QStringLiteral("The check for updates failed."));
            box->setInformativeText(result.error);
            box->addButton(QMessageBox::Ok);
            break;
    }
    box->show();
    box->raise();
    box->activateWindow();
}

Updates::Updates(std::shared_ptr<DefaultsStore> defaults, QObject* parent)
    : Updates(makeController(QString::fromUtf8(config::updateFeed), isDev(), std::move(defaults)),
              parent) {}

Updates::Updates(std::unique_ptr<UpdateChecker> controller, QObject* parent)
    : QObject(parent), controller_(std::move(controller)) {
    refresh();
}

Updates::~Updates() = default;

// Gives null in a dev run or with a blank feed, and the methods of Updates must allow for that.
// The address is not judged here but at each check.
std::unique_ptr<UpdateChecker> Updates::makeController(const QString& feed, bool dev,
                                                       std::shared_ptr<DefaultsStore> defaults) {
    if (dev || feed.trimmed().isEmpty()) {
        return nullptr;
    }
    return std::make_unique<UpdateChecker>(QUrl(feed.trimmed()), version(),
                                           std::make_shared<fernhold::CurlTransport>(),
                                           std::move(defaults));
}

// Copies the checker's state and signals only the values that differ. Each field is set before its
// signal, so a listener already reads the new value.
void Updates::refresh() {
    if (!controller_) {
        return;
    }
    if (controller_->lastCheckDate() != lastCheck_) {
        lastCheck_ = controller_->lastCheckDate();
        Q_EMIT lastCheckChanged();
    }
    if (controller_->automaticallyChecks() != checksAutomatically_) {
        checksAutomatically_ = controller_->automaticallyChecks();
        Q_EMIT checksAutomaticallyChanged();
    }
}

QString Updates::version() {
    static const QString value = [] {
        const QString text = QString::fromUtf8(config::version);
        return text.isEmpty() ? QStringLiteral("0.0.0") : text;
    }();
    return value;
}

// Only the variable's presence counts, so CORVANE_DEV=0 also means dev. It is read once, and later
// changes to the environment have no effect.
bool Updates::isDev() {
    static const bool value = qEnvironmentVariableIsSet("CORVANE_DEV");
    return value;
}

}  // namespace corvane
