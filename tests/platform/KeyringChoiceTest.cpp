// Which store keeps the tokens in a KDE session: the Secret Service whenever the session bus has
// one, KWallet only without it. A process started with a KDE session's variables saves a secret
// (tests/platform/KeyringProbeMain.cpp) beside a stand-in KWallet that records what it is asked;
// the Secret Service is the real one of scripts/test-session (CORVANE_TEST_KEYRING), and a second
// bus of the test's own has none.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>

#include <chrono>
#include <memory>

#include <gtest/gtest.h>

#include "corvane/platform/SecretStore.h"
#include "support/EnvironmentSkip.h"
#include "support/core/Fakes.h"

namespace corvane {
namespace {

using testing::spinUntil;

/// KWallet's daemon as QtKeychain reaches it: it names a wallet and refuses to open it, and
/// records every call.
class StandInWallet final : public QDBusVirtualObject {
public:
    QStringList calls;

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        calls.append(message.member());
        if (message.member() == QLatin1String("networkWallet")) {
            return connection.send(message.createReply(QStringLiteral("kdewallet")));
        }
        if (message.member() == QLatin1String("open")) {
            return connection.send(message.createReply(-1));
        }
        return connection.send(message.createErrorReply(QDBusError::NotSupported, {}));
    }
};

/// A session bus of the test's own with nothing on it, not even a Secret Service.
class EmptyBus {
public:
    EmptyBus() {
        if (!folder_.isValid() || QStandardPaths::findExecutable("dbus-daemon").isEmpty()) {
            return;
        }
        const QString config = folder_.filePath(QStringLiteral("bus.conf"));
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly)) {
            return;
        }
        file.write(QStringLiteral(R"(<!DOCTYPE busconfig PUBLIC
 "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)")
                       .arg(folder_.path())
                       .toUtf8());
        file.close();
        daemon_.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                       QStringLiteral("--config-file=") + config});
        if (!daemon_.waitForStarted() || !daemon_.waitForReadyRead(60'000)) {
            return;
        }
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    }
    ~EmptyBus() {
        daemon_.kill();
        daemon_.waitForFinished();
    }

    QString address() const { return address_; }

private:
    QTemporaryDir folder_;
    QProcess daemon_;
    QString address_;
};

struct ProbeRun {
    bool finished = false;
    QStringList lines;
};

/// Runs the probe with a KDE session's variables on the bus at `address`, serving the stand-in
/// wallet meanwhile.
ProbeRun saveInKdeSession(const QString& address, const std::string& account) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("KDE"));
    environment.insert(QStringLiteral("KDE_SESSION_VERSION"), QStringLiteral("5"));
    environment.insert(QStringLiteral("KDE_FULL_SESSION"), QStringLiteral("true"));
    environment.insert(QStringLiteral("DESKTOP_SESSION"), QStringLiteral("plasma"));
    QProcess probe;
    probe.setProcessEnvironment(environment);
    probe.start(QStringLiteral(CORVANE_KEYRING_PROBE),
                {QStringLiteral("app.corvane.test-token"), QString::fromStdString(account),
                 QStringLiteral("tok-1")});
    ProbeRun run;
    run.finished =
        spinUntil([&] { return probe.state() == QProcess::NotRunning; }, std::chrono::seconds(120));
    if (!run.finished) {
        probe.kill();
        probe.waitForFinished();
    }
    run.lines = QString::fromUtf8(probe.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    return run;
}

TEST(KeyringChoice, AKdeSessionKeepsTokensInTheSecretServiceAndInKWalletOnlyWithoutOne) {
    if (qEnvironmentVariable("CORVANE_TEST_KEYRING") != QStringLiteral("1")) {
        CORVANE_SKIP_WITHOUT("needs the keyring of scripts/test-session");
    }
    EmptyBus empty;
    ASSERT_FALSE(empty.address().isEmpty()) << "no dbus-daemon of the test's own";
    struct Case {
        const char* name;
        bool secretService;  ///< the bus has a Secret Service (the session's own bus)
        const char* outcome;
        bool walletAsked;
    };
    for (const Case& c : {
             Case{"with a Secret Service", true, "saved", false},
             Case{"without one", false, "failed", true},
         }) {
        SCOPED_TRACE(c.name);
        const QString address =
            c.secretService ? qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS") : empty.address();
        const QString connectionName = QStringLiteral("stand-in-wallet-%1").arg(c.name);
        {
            QDBusConnection bus = QDBusConnection::connectToBus(address, connectionName);
            ASSERT_TRUE(bus.isConnected());
            StandInWallet wallet;
            ASSERT_TRUE(bus.registerVirtualObject(QStringLiteral("/modules/kwalletd5"), &wallet));
            ASSERT_TRUE(bus.registerService(QStringLiteral("org.kde.kwalletd5")));
            const std::string account =
                QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString();

            const ProbeRun run = saveInKdeSession(address, account);
            ASSERT_TRUE(run.finished);
            ASSERT_EQ(run.lines.size(), 2) << run.lines.join('|').toStdString();
            EXPECT_TRUE(run.lines[0].startsWith(QLatin1String(c.outcome)))
                << run.lines[0].toStdString();
            EXPECT_EQ(!wallet.calls.isEmpty(), c.walletAsked)
                << wallet.calls.join(' ').toStdString();
            // The session's variables are the same as before once the store is chosen.
            EXPECT_EQ(run.lines[1], QStringLiteral("KDE_SESSION_VERSION=5"));
            if (c.secretService) {
                // Found where a GNOME session of the same user looks.
                const SecretRead read =
                    makeSystemSecretStore()->read(account, "app.corvane.test-token");
                EXPECT_TRUE(read.found());
                EXPECT_EQ(read.secret, "tok-1");
                makeSystemSecretStore()->remove(account, "app.corvane.test-token");
            }
            bus.unregisterService(QStringLiteral("org.kde.kwalletd5"));
            bus.unregisterObject(QStringLiteral("/modules/kwalletd5"));
        }
        QDBusConnection::disconnectFromBus(connectionName);
    }
}

}  // namespace
}  // namespace corvane
