#pragma once

#include <QDeadlineTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

#include <chrono>

#include "support/Waiting.h"

namespace corvane::testing {

/// An Xvfb server on a free display for as long as it lives. The name (":N") is empty when Xvfb is
/// not installed or did not report its display within the tests' patience.
class XvfbDisplay {
public:
    explicit XvfbDisplay(const QString& screen = QStringLiteral("1280x900x24")) {
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()) {
            return;
        }
        // -noreset: by default the server resets whenever its last client leaves, and a reset
        // drops every connection still being set up. A test that checks the display with a
        // short-lived client (xprop) while a window manager connects would lose the manager that
        // way, more often the slower the machine.
        server_.start(QStringLiteral("Xvfb"),
                      {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                       QStringLiteral("0"), screen, QStringLiteral("-nolisten"),
                       QStringLiteral("tcp"), QStringLiteral("-noreset")});
        // The server writes its display's number once it accepts clients.
        QDeadlineTimer deadline(patienceMs());
        while (!server_.canReadLine() && !deadline.hasExpired() &&
               server_.state() != QProcess::NotRunning) {
            server_.waitForReadyRead(100);
        }
        if (server_.canReadLine()) {
            name_ = QStringLiteral(":") + QString::fromUtf8(server_.readLine()).trimmed();
        }
    }
    ~XvfbDisplay() {
        server_.terminate();
        server_.waitForFinished(patienceMs());
    }
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    const QString& name() const { return name_; }

private:
    static int patienceMs() {
        return static_cast<int>(std::chrono::milliseconds(patience).count());
    }

    QProcess server_;
    QString name_;
};

}  // namespace corvane::testing
