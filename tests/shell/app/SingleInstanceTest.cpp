// One Corvane per session, end to end: the application started as processes in the private
// session of scripts/test-session (CORVANE_TEST_SESSION_BUS), with a temporary HOME and a
// StatusNotifierWatcher of the test's own that records every tray item registered with it.

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "corvane/shell/app/CorvaneApp.h"
#include "corvane/shell/app/SingleInstance.h"
#include "support/EnvironmentSkip.h"
#include "support/core/Fakes.h"
#include "support/ui/FakeStatusNotifierHost.h"

namespace corvane {
namespace {

using testing::FakeStatusNotifierHost;
using testing::spinUntil;

/// Long enough for a start on a machine under heavy load; only a fault waits this long.
constexpr std::chrono::seconds instanceLimit(120);

class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (qEnvironmentVariable("CORVANE_TEST_SESSION_BUS") != QLatin1String("1")) {
            CORVANE_SKIP_WITHOUT("needs the private session bus of scripts/test-session");
        }
        ASSERT_TRUE(home.isValid());
        ASSERT_TRUE(host.start());
    }

    void TearDown() override {
        for (auto& process : processes) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished();
            }
        }
    }

    QProcessEnvironment environment() const {
        QProcessEnvironment out = QProcessEnvironment::systemEnvironment();
        out.insert(QStringLiteral("HOME"), home.path());
        out.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/.config"));
        out.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/.local/share"));
        out.insert(QStringLiteral("XDG_CACHE_HOME"), home.path() + QStringLiteral("/.cache"));
        out.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        out.remove(QStringLiteral("CORVANE_SNAPSHOTS"));
        out.remove(QStringLiteral("CORVANE_AGENT_TEST"));
        return out;
    }

    QProcess* launch(const QStringList& arguments, std::optional<QProcessEnvironment> with = {}) {
        processes.push_back(std::make_unique<QProcess>());
        QProcess* process = processes.back().get();
        process->setProcessEnvironment(with ? *with : environment());
        process->start(QStringLiteral(CORVANE_APP), arguments);
        EXPECT_TRUE(process->waitForStarted());
        return process;
    }

    /// The exit code once the process ended; none when it still runs after the limit or crashed.
    static std::optional<int> exitOf(QProcess* process) {
        if (!spinUntil([&] { return process->state() == QProcess::NotRunning; }, instanceLimit) ||
            process->exitStatus() != QProcess::NormalExit) {
            return std::nullopt;
        }
        return process->exitCode();
    }

    /// The unique name of the process that owns the instance's name; empty when none does.
    static QString owner() {
        const QDBusReply<QString> reply = QDBusConnection::sessionBus().interface()->serviceOwner(
            QString::fromLatin1(SingleInstance::serviceName));
        return reply.isValid() ? reply.value() : QString();
    }

    /// Whether the running instance's panel is open, as it says on the bus.
    std::optional<bool> panelOpen() {
        const QDBusMessage reply = host.call(
            QString::fromLatin1(SingleInstance::serviceName),
            QString::fromLatin1(SingleInstance::objectPath),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
            {QString::fromLatin1(SingleInstance::interfaceName), QStringLiteral("PanelOpen")});
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            return std::nullopt;
        }
        return reply.arguments().constFirst().value<QDBusVariant>().variant().toBool();
    }

    /// The processes that registered the tray items so far, one entry per item.
    std::vector<qint64> itemOwners() const {
        std::vector<qint64> out;
        for (const auto& [service, sender] : host.registrations()) {
            const QDBusReply<uint> pid =
                QDBusConnection::sessionBus().interface()->servicePid(sender);
            out.push_back(pid.isValid() ? static_cast<qint64>(pid.value()) : -1);
        }
        return out;
    }

    /// Starts the first instance and waits until it owns the name and shows its item.
    QProcess* startFirst(const QStringList& arguments) {
        QProcess* first = launch(arguments);
        EXPECT_TRUE(
            spinUntil([&] { return !owner().isEmpty() && !itemOwners().empty(); }, instanceLimit));
        return first;
    }

    QTemporaryDir home;
    FakeStatusNotifierHost host;
    std::vector<std::unique_ptr<QProcess>> processes;
};

TEST_F(SingleInstanceTest, LaunchesAtOnceAndLaterMakeOneInstanceWithOneItem) {
    QProcess* a = launch({});
    QProcess* b = launch({});
    ASSERT_TRUE(spinUntil(
        [&] { return a->state() == QProcess::NotRunning || b->state() == QProcess::NotRunning; },
        instanceLimit));
    QProcess* ended = a->state() == QProcess::NotRunning ? a : b;
    QProcess* running = ended == a ? b : a;
    EXPECT_EQ(exitOf(ended), 0) << ended->readAllStandardError().toStdString();
    EXPECT_EQ(running->state(), QProcess::Running);
    ASSERT_TRUE(spinUntil([&] { return !itemOwners().empty(); }, instanceLimit));
    const QString instance = owner();
    ASSERT_FALSE(instance.isEmpty());
    // The start that handed over asked for the panel.
    EXPECT_EQ(panelOpen(), true);

    QProcess* later = launch({});
    EXPECT_EQ(exitOf(later), 0) << later->readAllStandardError().toStdString();
    EXPECT_EQ(running->state(), QProcess::Running);
    EXPECT_EQ(owner(), instance);
    EXPECT_EQ(itemOwners(), std::vector<qint64>{running->processId()});
}

TEST_F(SingleInstanceTest, ToggleStartsTheInstanceOpenThenClosesAndOpensItsPanel) {
    // With none running, the toggle command starts Corvane with its panel open.
    QProcess* first = startFirst({QStringLiteral("--toggle")});
    ASSERT_TRUE(spinUntil([&] { return panelOpen() == true; }, instanceLimit));

    struct Step {
        const char* name;
        QStringList arguments;
        bool open;
    };
    QElapsedTimer sinceChange;
    sinceChange.start();
    for (const Step& step : {
             Step{"toggle closes", {QStringLiteral("--toggle")}, false},
             Step{"toggle opens", {QStringLiteral("--toggle")}, true},
             Step{"a start opens an open panel again", {}, true},
             Step{"toggle closes again", {QStringLiteral("--toggle")}, false},
             Step{"a start opens a closed panel", {}, true},
         }) {
        SCOPED_TRACE(step.name);
        // A panel closed a moment ago does not reopen on a toggle (a click on the tray icon
        // that closed it must not open it again), and one opened a moment ago does not close
        // (the second press of a double click); these toggles come later than both.
        while (sinceChange.elapsed() < 400) {
            spinUntil([] { return false; }, std::chrono::milliseconds(20));
        }
        QProcess* command = launch(step.arguments);
        EXPECT_EQ(exitOf(command), 0) << command->readAllStandardError().toStdString();
        EXPECT_EQ(panelOpen(), step.open);
        sinceChange.start();
    }
    EXPECT_EQ(first->state(), QProcess::Running);
    EXPECT_EQ(itemOwners(), std::vector<qint64>{first->processId()});
}

TEST_F(SingleInstanceTest, AStartHandsOverBeforeItStartsAGraphicalInterface) {
    QProcess* first = startFirst({});
    ASSERT_EQ(panelOpen(), false);
    // A later start that could not start an interface of its own at all (no display to connect
    // to) still reaches the running one: it hands over first.
    QProcessEnvironment headless = environment();
    headless.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    headless.remove(QStringLiteral("DISPLAY"));
    headless.remove(QStringLiteral("WAYLAND_DISPLAY"));
    QProcess* command = launch({QStringLiteral("--toggle")}, headless);
    EXPECT_EQ(exitOf(command), 0) << command->readAllStandardError().toStdString();
    EXPECT_EQ(panelOpen(), true);
    EXPECT_EQ(first->state(), QProcess::Running);
    EXPECT_EQ(itemOwners(), std::vector<qint64>{first->processId()});
}

TEST_F(SingleInstanceTest, AScreenshotRunBesideARunningInstanceIsRefused) {
    QProcess* first = startFirst({});
    ASSERT_EQ(panelOpen(), false);
    QProcessEnvironment shots = environment();
    shots.insert(QStringLiteral("CORVANE_SNAPSHOTS"), QStringLiteral("shots"));
    QProcess* run = launch({}, shots);
    EXPECT_EQ(exitOf(run), CorvaneApp::exitAlreadyRunning);
    EXPECT_TRUE(run->readAllStandardError().contains("already running"));
    EXPECT_FALSE(QFileInfo::exists(QDir(home.path()).filePath(QStringLiteral("Downloads/shots"))));
    // The running one is left as it was.
    EXPECT_EQ(first->state(), QProcess::Running);
    EXPECT_EQ(panelOpen(), false);
    EXPECT_EQ(itemOwners(), std::vector<qint64>{first->processId()});
}

TEST(SingleInstanceName, AnOwnerThatTakesNoRequestsEndsTheStartWithAnError) {
    if (qEnvironmentVariable("CORVANE_TEST_SESSION_BUS") != QLatin1String("1")) {
        CORVANE_SKIP_WITHOUT("needs the private session bus of scripts/test-session");
    }
    // Another program holds the name and offers nothing at the object path.
    const QString connectionName = QStringLiteral("name-squatter");
    QDBusConnection bus =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName);
    ASSERT_TRUE(bus.registerService(QString::fromLatin1(SingleInstance::serviceName)));
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess start;
    start.setProcessEnvironment(environment);
    start.start(QStringLiteral(CORVANE_APP), {QStringLiteral("--toggle")});
    ASSERT_TRUE(spinUntil([&] { return start.state() == QProcess::NotRunning; }, instanceLimit));
    EXPECT_EQ(start.exitCode(), CorvaneApp::exitNoAnswer);
    EXPECT_TRUE(start.readAllStandardError().contains("did not answer"));
    // Nothing of the application was built: no settings file was written.
    EXPECT_FALSE(QFileInfo::exists(home.filePath(QStringLiteral(".config/corvane"))));
    bus.unregisterService(QString::fromLatin1(SingleInstance::serviceName));
    QDBusConnection::disconnectFromBus(connectionName);
}

TEST(SingleInstanceName, WithoutASessionBusCorvaneRunsAlone) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"),
                       home.path() + QStringLiteral("/.local/share"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                       QStringLiteral("unix:path=") + home.filePath(QStringLiteral("no-bus")));
    QProcess start;
    start.setProcessEnvironment(environment);
    start.start(QStringLiteral(CORVANE_APP), {QStringLiteral("--toggle")});
    // It comes up as usual: with no tray to be had it says how to reach it.
    QByteArray errors;
    const bool said = spinUntil(
        [&] {
            errors += start.readAllStandardError();
            return errors.contains("this desktop shows no tray") ||
                   start.state() == QProcess::NotRunning;
        },
        instanceLimit);
    EXPECT_TRUE(said);
    EXPECT_EQ(start.state(), QProcess::Running) << errors.toStdString();
    start.kill();
    start.waitForFinished();
}

}  // namespace
}  // namespace corvane
