#include "corvane/shell/app/Updates.h"

#include <QDesktopServices>
#include <QMessageBox>
#include <QPushButton>

#include <exception>

#include "corvane/CorvaneConfig.h"

namespace corvane {

void Updates::presentInDialog(const UpdateCheckResult& result) {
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
    auto checker =
        std::make_unique<UpdateChecker>(QUrl(feed.trimmed()), version(), std::move(defaults));
    checker->setPresenter(&Updates::presentInDialog);
    return checker;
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
