#include "corvane/shell/app/Updates.h"

#include <QDesktopServices>
#include <QMessageBox>
#include <QPushButton>

#include <exception>

#include "corvane/CorvaneConfig.h"
#include "corvane/core/Blocking.h"
#include "corvane/platform/DefaultsStore.h"

namespace corvane {

namespace {

constexpr const char* automaticKey = "updateChecksAutomatically";
constexpr const char* lastCheckKey = "updateLastCheck";

}  // namespace

UpdateChecker::UpdateChecker(QUrl feed, QString currentVersion,
                             std::shared_ptr<DefaultsStore> defaults, std::shared_ptr<Clock> clock,
                             QObject* parent)
    : QObject(parent),
      feed_(std::move(feed)),
      currentVersion_(std::move(currentVersion)),
      defaults_(std::move(defaults)),
      clock_(std::move(clock)) {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] {
        thenOn(this, check(), [this](const UpdateCheckResult& result) {
            if (result.kind == UpdateCheckResult::Kind::available && presenter_) {
                presenter_(result);
            }
        });
    });
    if (defaults_) {
        if (auto on = defaults_->value(automaticKey); on && on->is_boolean()) {
            automatic_ = on->get<bool>();
        }
        if (auto last = defaults_->value(lastCheckKey); last && last->is_number_integer()) {
            lastCheck_ = fernhold::Instant(std::chrono::seconds(last->get<long long>()));
        }
    }
    schedule();
}

QFuture<UpdateCheckResult> UpdateChecker::check() {
    using Kind = UpdateCheckResult::Kind;
    if (!ReleaseFeed::acceptable(feed_.address())) {
        UpdateCheckResult failed{
            Kind::failed, {}, {}, QStringLiteral("The release feed's address is not https.")};
        return QtFuture::makeReadyFuture(failed);
    }
    return thenOn(this, feed_.fetch(), [this](const Outcome<UpdateFeed>& outcome) {
        UpdateCheckResult result;
        if (outcome.ok()) {
            const UpdateFeed& feed = outcome.value();
            const std::optional<int> order = compareVersions(feed.version, currentVersion_);
            result.version = feed.version;
            result.kind = order && *order > 0 ? Kind::available : Kind::upToDate;
            if (result.kind == Kind::available) {
                result.page = feed.page;
            }
            lastCheck_ = clock_->now();
        } else {
            result.kind = Kind::failed;
            try {
                std::rethrow_exception(outcome.error());
            } catch (const std::exception& e) {
                result.error = QString::fromUtf8(e.what());
            } catch (...) {
                result.error = QStringLiteral("The release feed could not be read.");
            }
        }
        store();
        schedule();
        Q_EMIT checked(result);
        return result;
    });
}

QFuture<UpdateCheckResult> UpdateChecker::checkForUpdates() {
    return thenOn(this, check(), [this](const UpdateCheckResult& result) {
        if (presenter_) {
            presenter_(result);
        }
        return result;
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

void UpdateChecker::schedule() {
    timer_.stop();
    if (!automatic_) {
        return;
    }
    std::chrono::milliseconds wait{0};
    if (lastCheck_) {
        const auto since =
            std::chrono::duration_cast<std::chrono::milliseconds>(clock_->now() - *lastCheck_);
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
        defaults_->setValue(lastCheckKey, std::chrono::duration_cast<std::chrono::seconds>(
                                              lastCheck_->time_since_epoch())
                                              .count());
    }
}

void UpdateChecker::presentInDialog(const UpdateCheckResult& result) {
    auto* box = new QMessageBox;
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowTitle(QStringLiteral("Corvane"));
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

std::unique_ptr<UpdateChecker> Updates::makeController(const QString& feed, bool dev,
                                                       std::shared_ptr<DefaultsStore> defaults) {
    if (dev || feed.trimmed().isEmpty()) {
        return nullptr;
    }
    return std::make_unique<UpdateChecker>(QUrl(feed.trimmed()), version(), std::move(defaults));
}

void Updates::checkForUpdates() {
    if (!controller_) {
        return;
    }
    thenOn(this, controller_->checkForUpdates(), [this](const UpdateCheckResult&) { refresh(); });
    refresh();
}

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

bool Updates::isDev() {
    static const bool value = qEnvironmentVariableIsSet("CORVANE_DEV");
    return value;
}

}  // namespace corvane
