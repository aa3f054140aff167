// Screenshot mode end to end: the application started as a process with CORVANE_SNAPSHOTS, its
// projects and agent link in a temporary HOME and the keyring of a private session
// (CORVANE_TEST_KEYRING), its provider and agents on loopback stand-ins.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QSet>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <chrono>
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include "corvane/core/AgentStore.h"
#include "corvane/core/Keychain.h"
#include "corvane/core/Projects.h"
#include "corvane/platform/DefaultsStore.h"
#include "corvane/platform/SecretStore.h"
#include "corvane/shell/app/AgentStoreAgentSetupModel.h"
#include "corvane/shell/app/SettingsWindow.h"
#include "corvane/shell/app/SettingsWindowSize.h"
#include "support/EnvironmentSkip.h"
#include "support/LoopbackProvider.h"
#include "support/LoopbackServer.h"
#include "support/TestAgent.h"
#include "support/Waiting.h"
#include "support/core/Fakes.h"

namespace corvane {
namespace {

using namespace corvane::testing;
using fernhold::testing::LoopbackProvider;
using fernhold::testing::LoopbackServer;
using fernhold::testing::TestAgent;

// A file that can't be opened reads as "<missing>", so a comparison tells it apart from an empty
// one. SetUp relies on this marker to notice that no settings file was written.
QByteArray appFileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The mask keeps the permission bits with setuid, setgid and sticky, and drops the file type. A
// failed stat gives 0, so a missing file fails a comparison with 0600 just as one with the wrong
// mode does.
unsigned appFileMode(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

/// Every file and folder under `root`, relative to it.
QStringList appEntriesUnder(const QString& root) {
    QStringList out;
    // Hidden is needed because names that start with a dot, such as .config, are otherwise
    // skipped; System adds special files and broken links. The order is whatever the file system
    // yields, so callers that compare lists of several names sort them first.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        out.append(QDir(root).relativeFilePath(it.next()));
    }
    return out;
}

/// The environment of a process of the application with its HOME in `home`.
QProcessEnvironment appEnvironment(const QString& home) {
    // The tests' own environment is the base, so the private session's variables reach the process
    // too. Later entries replace inherited ones of the same name.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    // The XDG folders are set besides HOME because values inherited from the desktop session would
    // win over the defaults derived from HOME, and the process would then read and write outside
    // the temporary home.
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
    // Values set in the shell that runs the tests must not leak into the process. run() puts
    // CORVANE_AGENT_TEST back for the tests that ask for it.
    environment.remove(QStringLiteral("CORVANE_AGENT_TEST"));
    environment.remove(QStringLiteral("CORVANE_SCREEN_HEIGHT"));
    return environment;
}

// The initial values describe a process that never started: not finished, code -1, no output.
// Tests look at `finished` as well as the code, since a crash and a kill after the time limit also
// give -1.
struct AppExit {
    bool finished = false;
    int code = -1;
    QByteArray errors;
};

AppExit runApp(const QString& program, const QStringList& arguments,
               const QProcessEnvironment& environment, std::chrono::milliseconds limit) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    AppExit out;
    if (!process.waitForStarted()) {
        return out;
    }
    out.finished = process.waitForFinished(static_cast<int>(limit.count()));
    if (!out.finished) {
        // The second wait collects the killed process. Without it the exit status below would be
        // read too early, and QProcess would be destroyed with its process still running.
        process.kill();
        process.waitForFinished();
    }
    // QProcess's exit code means something after a normal exit alone, so a crash or a kill is
    // reported as -1 instead.
    out.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    out.errors = process.readAllStandardError();
    return out;
}

TEST(SnapshotFolderRefusal, AValueLeavingDownloadsEndsTheProcessBeforeAnythingIsWritten) {
    // Three of the values hold a "/", while ".." and "." hold none and have to be refused by name.
    // Two dots inside a longer name are fine: "shots..old" is used as a folder further down.
    for (const char* value : {"../x", "a/b", "..", ".", "/tmp/shots"}) {
        SCOPED_TRACE(value);
        // The home lies in a folder of the test's own, so that "../x" names a place nothing
        // else on the machine writes to.
        QTemporaryDir outer;
        ASSERT_TRUE(outer.isValid());
        ASSERT_TRUE(QDir(outer.path()).mkdir(QStringLiteral("home")));
        const QString home = QDir(outer.path()).filePath(QStringLiteral("home"));
        QProcessEnvironment environment = appEnvironment(home);
        environment.insert(QStringLiteral("CORVANE_SNAPSHOTS"), QString::fromLatin1(value));
        // A process that went on would run a whole screenshot run; it is stopped after the
        // tests' patience, long before that run's end.
        const AppExit exit = runApp(QStringLiteral(CORVANE_APP), {}, environment, patience);
        EXPECT_TRUE(exit.finished);
        // A crash would satisfy this check as well, with -1. The exact message below is what shows
        // that the process ended by refusing the value.
        EXPECT_NE(exit.code, 0);
        // The whole of standard error is compared, with just the line end trimmed, so any further
        // warning printed before the exit fails the test too.
        EXPECT_EQ(exit.errors.trimmed().toStdString(),
                  std::string("corvane: CORVANE_SNAPSHOTS must name one folder inside Downloads: a "
                              "value that holds \"/\" or is \".\" or \"..\" is refused."));
        // Taken from Downloads, "../x" would be home/x, which this listing would show. Taken from
        // the home itself it would lie beside it, which the next check covers. The empty list also
        // means that no settings or cache folder was made before the refusal.
        EXPECT_EQ(appEntriesUnder(home), QStringList());
        EXPECT_FALSE(QFileInfo::exists(QDir(home).filePath(QStringLiteral("../x"))));
    }
}

/// Two projects over the loopback provider: "Alpha" with two servers, the first of them paired
/// to a loopback agent that reports two containers, and "Beta" with one server.
class SnapshotAppTest : public ::testing::Test {
protected:
    // Seeds what the started process will find, in an order that matters: projects, agent link,
    // key, pairing, and last the copy of the settings file that the tests compare with.
    void SetUp() override {
        // Has to come before the system secret store is used: the tokens and keys below go into
        // the keyring of the session the tests run in, which must be a private one.
        if (!qEnvironmentVariableIsSet("CORVANE_TEST_KEYRING")) {
            CORVANE_SKIP_WITHOUT("no keyring in a private session");
        }
        ASSERT_TRUE(home.isValid());
        // The same folder that appEnvironment() hands out as XDG_CONFIG_HOME, so that the started
        // process reads the file written here. The two have to change together.
        defaultsPath = home.path() + QStringLiteral("/.config/corvane/defaults.json");
        auto defaults = std::make_shared<JsonFileDefaults>(defaultsPath);
        auto secrets = makeSystemSecretStore();
        ProjectStore store(defaults, Keychain(secrets), nullptr);
        // The tokens and the number of servers behind each are those given to `provider` below; a
        // token changed here has to be changed there.
        alpha = resultOf(store.add("Alpha", "alpha-token", fernhold::TokenAccess::readOnly));
        beta = resultOf(store.add("Beta", "beta-token", fernhold::TokenAccess::readOnly));

        // The agent data goes into a folder in memory, so it ends with this process. What the
        // application inherits from the set-up is the settings file and the keyring.
        AgentStore agents(defaults, std::make_shared<MemoryDataFolder>(), secrets,
                          FernholdAgentConnector::shared(), SystemClock::shared());
        ASSERT_TRUE(await(agents.prepare(alpha, 1, AgentAddress::custom,
                                         QStringLiteral("127.0.0.1"), paired.port())));
        const std::string key = pairingKey(agents.installCommand(alpha, 1).value_or(QString()));
        ASSERT_FALSE(key.empty());
        paired.serveAsAgent(key, "0.1.3", agentBodies(1));
        ASSERT_TRUE(await(agents.tryPair(alpha, 1)));
        // A link exists from the moment it is prepared, so its presence alone proves little. The
        // fingerprint is what shows that pairing went through.
        ASSERT_TRUE(agents.link(alpha, 1) && agents.link(alpha, 1)->fingerprint);
        ASSERT_TRUE(agents.link(alpha, 1)->fingerprint);
        // Read after pairing, because the link is stored in the same file; a copy taken earlier
        // would differ from the file even if the run changed nothing.
        seeded = appFileBytes(defaultsPath);
        ASSERT_NE(seeded, QByteArray("<missing>"));
    }

    // Takes the word after "--pair ": from "run --pair cvk_ab --x" the first section leaves
    // "cvk_ab --x" and the second "cvk_ab". A text without "--pair " gives an empty string. It is
    // static so that a lambda without the fixture can call it.
    static std::string pairingKey(const QString& command) {
        return command.section(QStringLiteral("--pair "), 1)
            .section(QLatin1Char(' '), 0, 0)
            .toStdString();
    }

    /// What an agent on the server answers: a snapshot with two containers, and its history.
    static std::map<std::string, std::string> agentBodies(std::int64_t server) {
        QFile fixture(QStringLiteral(CORVANE_TEST_DATA "/agent/snapshot-full.json"));
        EXPECT_TRUE(fixture.open(QIODevice::ReadOnly));
        auto snapshot = nlohmann::json::parse(fixture.readAll().toStdString());
        snapshot["host"]["serverID"] = server;
        const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
        // The time stored in the fixture stands still; the current one makes the snapshot fresh
        // whenever the tests run.
        snapshot["time"] = now;
        // History reaches back one hour from the snapshot: with a time of 10000 the coverage
        // starts at 6400.
        return {{"/v1/snapshot", snapshot.dump()},
                {"/v1/history", nlohmann::json{{"coverageStart", now - 3600}}.dump()}};
    }

    // Just builds the path. Neither Downloads nor the folder in it is created by the tests, so the
    // run has to make both.
    QString downloads(const QString& name) const {
        return home.path() + QStringLiteral("/Downloads/") + name;
    }

    /// Runs the application in screenshot mode into Downloads/<folder>.
    AppExit run(const QString& folder, const std::optional<QString>& agentTest = std::nullopt,
                const QStringList& arguments = {}) {
        QProcessEnvironment environment = appEnvironment(home.path());
        environment.insert(QStringLiteral("CORVANE_SNAPSHOTS"), folder);
        // No value leaves the variable unset, which is different from an empty value:
        // SnapshotRunTest shows that an empty one still asks for the pairing test.
        if (agentTest) {
            environment.insert(QStringLiteral("CORVANE_AGENT_TEST"), *agentTest);
        }
        // `--api` sends the provider's requests to the loopback server. A run that takes more than
        // three minutes is killed by runApp() and comes back with `finished` false.
        return runApp(
            QStringLiteral(CORVANE_SNAPSHOT_APP),
            QStringList{QStringLiteral("--api=") + QString::fromStdString(api.url("/v1"))} +
                arguments,
            environment, std::chrono::minutes(3));
    }

    /// Copies the run's files to CORVANE_GRAB_DIR, when set, to look at them.
    void keep(const QString& folder) const {
        const QString grabs = qEnvironmentVariable("CORVANE_GRAB_DIR");
        if (grabs.isEmpty()) {
            return;
        }
        QDir().mkpath(grabs);
        for (const QString& name : appEntriesUnder(downloads(folder))) {
            // QFile::copy refuses to overwrite, so a picture kept from an earlier run is removed
            // first; otherwise the old one would stay and be taken for the new.
            QFile::remove(QDir(grabs).filePath(name));
            QFile::copy(QDir(downloads(folder)).filePath(name), QDir(grabs).filePath(name));
        }
    }

    QStringList frameLines(const QString& folder) const {
        const QByteArray bytes = appFileBytes(downloads(folder) + QStringLiteral("/frames.txt"));
        EXPECT_FALSE(bytes.endsWith('\n'));
        return QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    }

    QTemporaryDir home;
    QString defaultsPath;
    QByteArray seeded;
    QUuid alpha;
    QUuid beta;
    // Declared before `api`, whose routes refer to it. Members are destroyed in reverse order, so
    // the server goes first and no request can reach a provider that is already gone.
    LoopbackProvider provider{{{"alpha-token", 2}, {"beta-token", 1}}};
    LoopbackServer api{{LoopbackServer::Scheme::http},
                       [this](httplib::Server& routes) { provider.install(routes); }};
    TestAgent paired{TestAgent::Options{.lifetime = std::chrono::seconds(600)}};
};

// The order counts: frames.txt is checked line by line against it, with 11 as the number of pages.
// A page added here changes that 11 and the 22 expected lines too.
const QStringList snapshotPanelPages = {
    QStringLiteral("servers"),       QStringLiteral("costs"),     QStringLiteral("onboarding"),
    QStringLiteral("server"),        QStringLiteral("agent"),     QStringLiteral("server-details"),
    QStringLiteral("server-docker"), QStringLiteral("container"), QStringLiteral("back"),
    QStringLiteral("newest-7d"),     QStringLiteral("back2"),
};
const QStringList snapshotSettingsPages = {QStringLiteral("general"), QStringLiteral("alerts"),
                                           QStringLiteral("about"), QStringLiteral("project")};

TEST_F(SnapshotAppTest, WritesEveryPictureAndTheFramesAndLeavesTheSettingsFileAsItWas) {
    const AppExit exit = run(QStringLiteral("shots"));
    ASSERT_TRUE(exit.finished);
    EXPECT_EQ(exit.code, 0) << exit.errors.toStdString();
    const QString folder = downloads(QStringLiteral("shots"));

    // In all 36 files: frames.txt, 3 readouts without an appearance in their names, and for light
    // and dark each the alternate list, 11 panel pages and 4 settings pages, so 1 + 3 + 2 * 16.
    QSet<QString> expected = {QStringLiteral("frames.txt")};
    for (const char* readout : {"cpu", "cost", "alerts"}) {
        expected.insert(QStringLiteral("menubar-%1.png").arg(QLatin1String(readout)));
    }
    // Worked out in the test's own process, from its own primary screen. The comparison holds as
    // long as the started process sees a screen of the same size.
    const QSize settingsSize = settingswindowsize::contentSize(
        QGuiApplication::primaryScreen()->availableGeometry().size());
    for (const char* appearance : {"light", "dark"}) {
        const QString suffix = QLatin1Char('-') + QLatin1String(appearance) + ".png";
        // The alternate list gets a picture but no line in frames.txt, so it is added here and
        // left out of the list of pages.
        expected.insert(QStringLiteral("panel-servers-alternate") + suffix);
        for (const QString& page : snapshotPanelPages) {
            expected.insert(QStringLiteral("panel-") + page + suffix);
        }
        for (const QString& page : snapshotSettingsPages) {
            expected.insert(QStringLiteral("settings-") + page + suffix);
        }
    }
    // Comes before the checks so that the pictures can be looked at even when an assertion below
    // ends the test.
    keep(QStringLiteral("shots"));
    QStringList written = appEntriesUnder(folder);
    QStringList wanted(expected.begin(), expected.end());
    // Neither the folder nor the set has a fixed order. Comparing whole lists also catches a file
    // too many, and the joined text shows the difference at once.
    written.sort();
    wanted.sort();
    EXPECT_EQ(written.join(QLatin1Char(' ')).toStdString(),
              wanted.join(QLatin1Char(' ')).toStdString());

    for (const QString& name : expected) {
        SCOPED_TRACE(name.toStdString());
        const QString path = QDir(folder).filePath(name);
        EXPECT_EQ(appFileMode(path), 0600u);
        if (!name.endsWith(QStringLiteral(".png"))) {
            continue;
        }
        const QImage picture(path);
        ASSERT_FALSE(picture.isNull());
        // Twice the size of what was captured: the panel is 390 wide, the tray's button 22 high,
        // the settings window as large as the screen allows.
        if (name.startsWith(QStringLiteral("panel-"))) {
            EXPECT_EQ(picture.width(), 780);
        } else if (name.startsWith(QStringLiteral("menubar-"))) {
            EXPECT_EQ(picture.height(), 44);
        } else {
            EXPECT_EQ(picture.size(), settingsSize * 2);
        }
        // Opaque everywhere: what a view leaves transparent is its window colour.
        EXPECT_EQ(qAlpha(picture.pixel(0, 0)), 255);
    }

    const QStringList lines = frameLines(QStringLiteral("shots"));
    // Two appearances of 11 pages. The test stops here on another number, because the loop below
    // would go wrong for each line after a missing one.
    ASSERT_EQ(lines.size(), 22);
    EXPECT_TRUE(lines.front().startsWith(QStringLiteral("servers-light: panel (")))
        << lines.front().toStdString();
    for (int i = 0; i < lines.size(); ++i) {
        const QString name = snapshotPanelPages.at(i % 11) +
                             (i < 11 ? QStringLiteral("-light: ") : QStringLiteral("-dark: "));
        EXPECT_TRUE(lines.at(i).startsWith(name)) << lines.at(i).toStdString();
    }
    // The same pictures in the two appearances differ.
    EXPECT_NE(QImage(QDir(folder).filePath(QStringLiteral("panel-servers-light.png"))),
              QImage(QDir(folder).filePath(QStringLiteral("panel-servers-dark.png"))));

    // The pictures need several readouts and both list styles. Equal bytes show that none of these
    // passing settings was stored.
    EXPECT_EQ(appFileBytes(defaultsPath), seeded);
}

TEST_F(SnapshotAppTest, PairsTheFirstServerWithoutALinkAndRemovesItsLinkAtTheEnd) {
    const QString command = downloads(QStringLiteral("agent-run/agent-command.txt"));
    // An agent that learns its key from the command the run writes, as one installed by it would.
    TestAgent newcomer{TestAgent::Options{.lifetime = std::chrono::seconds(600)}};
    // Handed over as a function because the file with the key doesn't exist yet: the run writes
    // it. The bodies speak for server 2, the first of "Alpha" without a link, since SetUp paired
    // server 1.
    newcomer.serveAsAgent(
        [command] {
            QFile file(command);
            return file.open(QIODevice::ReadOnly) ? pairingKey(QString::fromUtf8(file.readAll()))
                                                  : std::string();
        },
        "0.1.3", agentBodies(2));

    const AppExit exit =
        run(QStringLiteral("agent-run"), QStringLiteral("127.0.0.1:%1").arg(newcomer.port()));
    ASSERT_TRUE(exit.finished);
    EXPECT_EQ(exit.code, 0) << exit.errors.toStdString();
    const QString folder = downloads(QStringLiteral("agent-run"));
    keep(QStringLiteral("agent-run"));

    // The number is that of the containers in the snapshot fixture. The text is compared in full,
    // so a line end would fail as well.
    EXPECT_EQ(appFileBytes(QDir(folder).filePath(QStringLiteral("agent-result.txt"))),
              QByteArray("paired, containers: 2"));
    // The command file holds the pairing key in clear, unlike the pictures, so nobody but its
    // owner may read it.
    for (const char* name : {"agent-command.txt", "agent-result.txt"}) {
        EXPECT_EQ(appFileMode(QDir(folder).filePath(QLatin1String(name))), 0600u) << name;
    }
    EXPECT_TRUE(appFileBytes(command).contains("--pair cvk_"));
    // The test server is the target: its agent was read for its pages, its container included.
    for (const char* name : {"panel-server-docker-light.png", "panel-container-dark.png"}) {
        EXPECT_TRUE(QFileInfo::exists(QDir(folder).filePath(QLatin1String(name)))) << name;
    }
    const std::vector<std::string> targets = newcomer.targets();
    EXPECT_TRUE(std::any_of(targets.begin(), targets.end(), [](const std::string& target) {
        return target.starts_with("/v1/history");
    }));
    EXPECT_EQ(frameLines(QStringLiteral("agent-run")).size(), 22);

    // Its link is gone again; the paired server keeps its own.
    AgentStore agents(std::make_shared<JsonFileDefaults>(defaultsPath),
                      std::make_shared<MemoryDataFolder>(), makeSystemSecretStore(),
                      FernholdAgentConnector::shared(), SystemClock::shared());
    // Asked of a new store over the same file, because the change was made by another process;
    // what SetUp's store knew would prove nothing.
    EXPECT_FALSE(agents.link(alpha, 2));
    ASSERT_TRUE(agents.link(alpha, 1));
    EXPECT_TRUE(agents.link(alpha, 1)->fingerprint);
}

/// The same projects, but no agent at all: the user has never set one up.
class SnapshotAppWithoutAgentTest : public SnapshotAppTest {
protected:
    void SetUp() override {
        SnapshotAppTest::SetUp();
        // A skip or a failed assertion in the base SetUp ends that function alone, and control
        // comes back here. Going on would use a keyring or a project that isn't there.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        {
            AgentStore agents(std::make_shared<JsonFileDefaults>(defaultsPath),
                              std::make_shared<MemoryDataFolder>(), makeSystemSecretStore(),
                              FernholdAgentConnector::shared(), SystemClock::shared());
            agents.remove(alpha, 1);
        }
        // Taken again because removing the link changed the file. The copy made by the base class
        // still has the link in it.
        seeded = appFileBytes(defaultsPath);
        ASSERT_FALSE(seeded.contains(AgentStore::linksKey));
    }

    /// Every pairing key the keyring could hold for the three servers, current and pending.
    std::map<std::string, SecretRead::Status> agentKeys() const {
        const Keychain keychain(makeSystemSecretStore());
        std::map<std::string, SecretRead::Status> out;
        for (const auto& [project, server] :
             {std::pair{alpha, 1}, std::pair{alpha, 2}, std::pair{beta, 1}}) {
            const std::string key = AgentStore::serverKey(project, server).toStdString();
            // Two accounts for each of three servers make six entries. Just the read status is
            // kept, never the key, so a failed comparison can't print one.
            for (const std::string& account : {key, Keychain::pendingKeyAccount(key)}) {
                out[account] = keychain.read(account, Keychain::agentKeyService).status;
            }
        }
        return out;
    }
};

TEST_F(SnapshotAppWithoutAgentTest, LeavesNoAgentBehindAndNoPictureShowsAKey) {
    const auto keysBefore = agentKeys();
    // Text can't be searched for in a picture, so the program is asked to list what it painted.
    // The list lies outside the run's folder and doesn't mix with its files.
    const QString texts = home.path() + QStringLiteral("/painted-texts.txt");
    // An ordinary folder name with two dots in it.
    const QString folder = QStringLiteral("shots..old");
    const AppExit exit = run(folder, std::nullopt, {QStringLiteral("--painted-texts=") + texts});
    ASSERT_TRUE(exit.finished);
    EXPECT_EQ(exit.code, 0) << exit.errors.toStdString();
    keep(folder);

    // The agent page of the target (the first server) was taken, with its install command.
    for (const char* name : {"panel-agent-light.png", "panel-agent-dark.png"}) {
        EXPECT_TRUE(QFileInfo::exists(QDir(downloads(folder)).filePath(QLatin1String(name))))
            << name;
    }
    const QStringList painted = QString::fromUtf8(appFileBytes(texts)).split(QLatin1Char('\n'));
    const QString masked =
        QStringLiteral("--pair ") + QString::fromUtf8(AgentStoreAgentSetupModel::maskedKey);
    // Shows that the install command was painted at all. Without this the search for a clear key
    // below would also pass on an empty or missing list.
    EXPECT_FALSE(painted.filter(masked).isEmpty()) << appFileBytes(texts).toStdString();
    EXPECT_EQ(painted.filter(QStringLiteral("cvk_")), QStringList());

    // The link and the key the page set up are gone again: settings and keyring as they were.
    EXPECT_EQ(appFileBytes(defaultsPath), seeded);
    EXPECT_EQ(agentKeys(), keysBefore);
    // Equality alone would also hold if each read failed in the same way before and after. Every
    // account has to be reported as absent.
    for (const auto& [account, status] : agentKeys()) {
        EXPECT_EQ(status, SecretRead::Status::absent) << account;
    }
}

}  // namespace
}  // namespace corvane
