/*
 * Wraps an optional update checker and keeps copies of its last check date and automatic setting,
 * signalling when one changes. Without a checker, as in a development run or with an empty feed,
 * checking and refreshing do nothing. The checker gets presentInDialog() as its presenter, which
 * turns a result into a dialog: a custom one for an available update, a message box otherwise. The
 * dialogs have no parent and free themselves on closing.
 */
#include "corvane/shell/app/Updates.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <exception>
#include <utility>

#include "corvane/CorvaneConfig.h"
#include "corvane/kit/DesktopOpen.h"
#include "corvane/kit/LinkOpener.h"

namespace corvane {

namespace {

/// The dialog of an available update: what is new, and "Download" and "Later". A message box
/// closes on any of its buttons, so this one is built apart: it stays open when the desktop
/// refuses the download page.
QDialog* updatesAvailableDialog(const UpdateCheckResult& result, LinkOpener::Open open) {
    auto* dialog = new QDialog;
    // With no parent to delete it, closing is what frees the dialog, and accept() and reject()
    // count as closing here. A pointer to it must not be used after that.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Corvane"));
    auto* column = new QVBoxLayout(dialog);
    auto* body = new QHBoxLayout;
    body->setSpacing(16);
    auto* icon = new QLabel(dialog);
    const int side = dialog->style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, dialog);
    icon->setPixmap(dialog->style()
                        ->standardIcon(QStyle::SP_MessageBoxInformation, nullptr, dialog)
                        .pixmap(side, side));
    body->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(8);
    const auto line = [dialog](const QString& text) {
        auto* label = new QLabel(text, dialog);
        // The version comes from the check's result and is shown as written, not read as rich
        // text.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        return label;
    };
    texts->addWidget(line(QStringLiteral("Corvane %1 is available.").arg(result.version)));
    texts->addWidget(
        line(QStringLiteral("You have version %1. The download page opens in your browser.")
                 .arg(Updates::version())));
    auto* opener = new LinkOpener(std::move(open), dialog);
    texts->addWidget(opener);
    body->addLayout(texts, 1);
    column->addLayout(body);
    auto* buttons = new QDialogButtonBox(dialog);
    // A button with the action role triggers neither accepted() nor rejected(), so a click only
    // starts the opening and leaves the dialog up.
    QPushButton* download =
        buttons->addButton(QStringLiteral("Download"), QDialogButtonBox::ActionRole);
    download->setObjectName(QStringLiteral("downloadButton"));
    download->setDefault(true);
    QPushButton* later = buttons->addButton(QStringLiteral("Later"), QDialogButtonBox::RejectRole);
    later->setObjectName(QStringLiteral("laterButton"));
    column->addWidget(buttons);
    // Copied because the click comes later, when the referenced result may be gone.
    const QUrl page = result.page;
    // The dialog closes once the desktop took the page, and stays to show a refusal.
    QObject::connect(download, &QPushButton::clicked, opener,
                     [opener, page] { opener->openLink(page); });
    QObject::connect(opener, &LinkOpener::opened, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return dialog;
}

}  // namespace

void Updates::presentInDialog(const UpdateCheckResult& result) {
    QDialog* dialog =
        resultDialog(result, [](const QUrl& address) { return openOnDesktop(address); });
    // show() returns at once, unlike exec(), so the caller is not held up while the dialog is
    // open.
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

QDialog* Updates::resultDialog(const UpdateCheckResult& result, LinkOpener::Open open) {
    // Handled before the message box is made, since this is the one kind that needs open; for the
    // others it goes unused.
    if (result.kind == UpdateCheckResult::Kind::available) {
        return updatesAvailableDialog(result, std::move(open));
    }
    auto* box = new QMessageBox;
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowTitle(QStringLiteral("Corvane"));
    box->setTextFormat(Qt::PlainText);
    switch (result.kind) {
        // Cannot be reached, as this kind has already returned above.
        case UpdateCheckResult::Kind::available:
            break;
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
    return box;
}

Updates::Updates(std::shared_ptr<DefaultsStore> defaults, QObject* parent)
    : Updates(makeController(QString::fromUtf8(config::updateFeed), isDev(), std::move(defaults)),
              parent) {}

Updates::Updates(std::unique_ptr<UpdateChecker> controller, QObject* parent)
    : QObject(parent), controller_(std::move(controller)) {
    // Takes over the checker's values at the start. Nothing can be connected to this object yet,
    // so signals sent from here reach no one.
    refresh();
}

Updates::~Updates() = default;

std::unique_ptr<UpdateChecker> Updates::makeController(const QString& feed, bool dev,
                                                       std::shared_ptr<DefaultsStore> defaults) {
    // Null means updates are off, and the other methods test for it. A feed of blanks counts as
    // empty.
    if (dev || feed.trimmed().isEmpty()) {
        return nullptr;
    }
    auto checker =
        std::make_unique<UpdateChecker>(QUrl(feed.trimmed()), version(), std::move(defaults));
    // A static function, so the presenter holds no pointer to an Updates object that could be gone
    // when a result arrives.
    checker->setPresenter(&Updates::presentInDialog);
    return checker;
}

void Updates::checkForUpdates() {
    if (!controller_) {
        return;
    }
    thenOn(this, controller_->checkForUpdates(), [this](const UpdateCheckResult&) { refresh(); });
    // Looks at once for values the call has already changed, while the continuation looks again
    // after the result. Running twice is harmless because refresh() signals only differences.
    refresh();
}

void Updates::refresh() {
    if (!controller_) {
        return;
    }
    if (controller_->lastCheckDate() != lastCheck_) {
        // Stored before the signal goes out, so a slot that reads the property sees the new date;
        // the setting below keeps the same order.
        lastCheck_ = controller_->lastCheckDate();
        Q_EMIT lastCheckChanged();
    }
    if (controller_->automaticallyChecks() != checksAutomatically_) {
        checksAutomatically_ = controller_->automaticallyChecks();
        Q_EMIT checksAutomaticallyChanged();
    }
}

QString Updates::version() {
    // Worked out once per process. An empty configured version becomes "0.0.0", so the dialogs and
    // the checker get a number in either case.
    static const QString value = [] {
        const QString text = QString::fromUtf8(config::version);
        return text.isEmpty() ? QStringLiteral("0.0.0") : text;
    }();
    return value;
}

bool Updates::isDev() {
    // Only the variable's presence counts: CORVANE_DEV=0 turns development mode on as well. It is
    // read at the first call, and later changes to the environment have no effect.
    static const bool value = qEnvironmentVariableIsSet("CORVANE_DEV");
    return value;
}

}  // namespace corvane
