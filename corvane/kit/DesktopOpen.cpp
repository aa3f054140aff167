#include "corvane/kit/DesktopOpen.h"

#include <QCoreApplication>
#include <QProcess>
#include <QPromise>
#include <QStandardPaths>
#include <QTimer>

namespace corvane {

namespace {

std::chrono::milliseconds openPatience = desktopOpenPatience;

/// One run of the desktop's opener: answers once, from the opener's end or from its patience
/// running out, then lives until the opener ends. It belongs to the application, not to the
/// place that asked, so a place that goes away neither cuts an opening short nor leaves a child
/// unreaped.
class DesktopOpenerRun final : public QObject {
public:
    DesktopOpenerRun(const QString& program, const QUrl& address,
                     std::chrono::milliseconds patience)
        : QObject(QCoreApplication::instance()), process_(new QProcess(this)) {
        promise_.start();
        process_->setProgram(program);
        process_->setArguments({address.toString(QUrl::FullyEncoded)});
        // What the opener starts inherits these: nothing of ours to read from, no pipe of ours
        // that closes under it, and its complaints go where ours go.
        process_->setStandardInputFile(QProcess::nullDevice());
        process_->setStandardOutputFile(QProcess::nullDevice());
        process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        connect(process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart) {
                answer(false);
                deleteLater();
            }
        });
        connect(process_, &QProcess::finished, this,
                [this](int exitCode, QProcess::ExitStatus status) {
                    answer(status == QProcess::NormalExit && exitCode == 0);
                    deleteLater();
                });
        QTimer::singleShot(patience, this, [this] { answer(true); });
        process_->start(QIODevice::ReadOnly);
    }

    QFuture<bool> future() { return promise_.future(); }

private:
    void answer(bool opened) {
        if (answered_) {
            return;
        }
        answered_ = true;
        promise_.addResult(opened);
        promise_.finish();
    }

    QProcess* process_;
    QPromise<bool> promise_;
    bool answered_ = false;
};

}  // namespace

std::chrono::milliseconds defaultDesktopOpenPatience() {
    return openPatience;
}

void setDefaultDesktopOpenPatience(std::chrono::milliseconds patience) {
    openPatience = patience;
}

QFuture<bool> openOnDesktop(const QUrl& address, std::chrono::milliseconds patience) {
    // Only an absolute address goes to the opener, so its one argument never reads as an option.
    if (!address.isValid() || address.isRelative()) {
        return QtFuture::makeReadyFuture(false);
    }
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        return QtFuture::makeReadyFuture(false);
    }
    return (new DesktopOpenerRun(opener, address, patience))->future();
}

}  // namespace corvane
