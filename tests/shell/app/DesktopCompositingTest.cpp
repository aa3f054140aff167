// The desktop's compositing on a real X server (Xvfb), with a real compositor (xcompmgr) started
// and stopped beside the panel: what the screen shows of the panel and a tip follows.

#include "corvane/shell/app/DesktopCompositing.h"

#include <QDeadlineTimer>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

#include <gtest/gtest.h>

#include "corvane/kit/AppearancePalette.h"
#include "corvane/kit/Theme.h"
#include "support/Waiting.h"
#include "support/XvfbDisplay.h"

namespace corvane {
namespace {

using Report = QMap<QString, QString>;

/// How long a process here is given to start, answer or end: only a fault takes this long.
constexpr int patienceMs = testing::patienceMs;

/// The check program's answer to one request, as its name=value pairs; empty when none came
/// before `deadline`.
Report askForReport(QProcess& process, const QDeadlineTimer& deadline) {
    process.write("report\n");
    while (!process.canReadLine() && !deadline.hasExpired()) {
        process.waitForReadyRead(int(std::max<qint64>(deadline.remainingTime(), 1)));
    }
    Report report;
    if (!process.canReadLine()) {
        return report;
    }
    const QString line = QString::fromUtf8(process.readLine()).trimmed();
    for (const QString& pair : line.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const qsizetype at = pair.indexOf(QLatin1Char('='));
        report.insert(pair.left(at), at < 0 ? QString() : pair.mid(at + 1));
    }
    return report;
}

/// Asks for reports until one satisfies `shows`: the screen follows a compositor a while after
/// it starts or stops. The last report, once one satisfied it or the tests' patience ran out.
Report reportOnceItShows(QProcess& process, const std::function<bool(const Report&)>& shows) {
    const QDeadlineTimer deadline(patienceMs);
    Report report;
    do {
        report = askForReport(process, deadline);
    } while (!shows(report) && !deadline.hasExpired() && process.state() == QProcess::Running);
    QStringList pairs;
    for (auto it = report.cbegin(); it != report.cend(); ++it) {
        pairs << it.key() + QLatin1Char('=') + it.value();
    }
    std::printf("  %s\n", qPrintable(pairs.join(QLatin1Char(' '))));
    return report;
}

int colourDistance(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
           std::abs(a.blue() - b.blue());
}

TEST(DesktopCompositing, FollowsACompositorThatStartsAndStopsOnARealXServer) {
    for (const char* tool : {"Xvfb", "xcompmgr"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            GTEST_SKIP() << tool << " is not installed (scripts/install-deps installs it)";
        }
    }
    testing::XvfbDisplay display(QStringLiteral("1280x800x24"));
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display.name());
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));

    const QColor desktop(40, 160, 90);
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        const QString look =
            appearance == Appearance::dark ? QStringLiteral("dark") : QStringLiteral("light");
        SCOPED_TRACE(look.toStdString());
        std::printf("%s:\n", qPrintable(look));
        QProcess check;
        check.setProcessEnvironment(environment);
        QStringList arguments = {QStringLiteral("--appearance"), look};
        if (const QString shots = qEnvironmentVariable("CORVANE_GRAB_DIR"); !shots.isEmpty()) {
            arguments << QStringLiteral("--shots") << shots;
        }
        check.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        check.start(QStringLiteral(CORVANE_COMPOSITING_CHECK), arguments);
        ASSERT_TRUE(check.waitForStarted(patienceMs));

        // The panel's fill as the screen shows it: see-through over the desktop with a
        // compositor, opaque in the window colour without one.
        const QColor panel = Theme::color(ThemeColor::panel, appearance);
        const QColor composited = Theme::over(panel, desktop);
        const QColor opaque = Theme::surfaceOf(appearancePalette(appearance), ThemeColor::panel);
        const QColor card =
            appearance == Appearance::dark ? QColor(44, 44, 46) : QColor(250, 250, 250);

        QProcess compositor;
        compositor.setProcessEnvironment(environment);
        // Without a compositor, then with one, then without again.
        for (const bool running : {false, true, false}) {
            SCOPED_TRACE(running ? "with a compositor" : "without a compositor");
            if (running) {
                compositor.start(QStringLiteral("xcompmgr"), {QStringLiteral("-n")});
                ASSERT_TRUE(compositor.waitForStarted(patienceMs));
            } else if (compositor.state() != QProcess::NotRunning) {
                compositor.terminate();
                ASSERT_TRUE(compositor.waitForFinished(patienceMs));
            }
            const QColor expected = running ? composited : opaque;
            const QString flag = running ? QStringLiteral("1") : QStringLiteral("0");
            const Report report = reportOnceItShows(check, [&](const Report& shown) {
                return shown.value(QStringLiteral("composited")) == flag &&
                       shown.value(QStringLiteral("desktop")) == desktop.name() &&
                       shown.value(QStringLiteral("panel-corner")) == desktop.name() &&
                       shown.value(QStringLiteral("tip-corner")) == desktop.name() &&
                       colourDistance(QColor(shown.value(QStringLiteral("panel-fill"))),
                                      expected) <= 4 &&
                       colourDistance(QColor(shown.value(QStringLiteral("tip-fill"))), card) <= 3;
            });
            ASSERT_FALSE(report.isEmpty()) << "no report";
            ASSERT_FALSE(report.contains(QStringLiteral("no"))) << "the tip did not show";
            EXPECT_EQ(report.value(QStringLiteral("composited")), flag);
            EXPECT_EQ(report.value(QStringLiteral("desktop")), desktop.name());
            // No black corners: the desktop shows there, with or without a compositor.
            EXPECT_EQ(report.value(QStringLiteral("panel-corner")), desktop.name());
            EXPECT_EQ(report.value(QStringLiteral("tip-corner")), desktop.name());
            const QColor fill(report.value(QStringLiteral("panel-fill")));
            EXPECT_LE(colourDistance(fill, expected), 4)
                << fill.name().toStdString() << " not " << expected.name().toStdString();
            EXPECT_LE(colourDistance(QColor(report.value(QStringLiteral("tip-fill"))), card), 3);
        }
        check.closeWriteChannel();
        check.waitForFinished(patienceMs);
    }
}

}  // namespace
}  // namespace corvane
