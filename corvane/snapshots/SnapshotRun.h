#pragma once

#include <QColor>
#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUuid>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "corvane/core/AgentLink.h"
#include "corvane/core/AppSettings.h"
#include "corvane/core/PanelRoute.h"
#include "corvane/core/SettingsPage.h"
#include "corvane/kit/Theme.h"
#include "corvane/snapshots/SnapshotChoices.h"
#include "corvane/snapshots/Snapshots.h"
#include "fernhold/models/Server.h"

class QWidget;

namespace corvane {

class AppActions;
class SettingsStore;

/// One settings page of a screenshot run.
struct SnapshotSettingsPage {
    QString name;
    SettingsPage page;

    friend bool operator==(const SnapshotSettingsPage&, const SnapshotSettingsPage&) = default;
};

/// What a screenshot run reaches of the running application: the live state it reads and the
/// operations a user's clicks would trigger. The application implements it over its own objects.
class SnapshotHost {
public:
    virtual ~SnapshotHost() = default;

    // ---- Live state ----

    /// The month's costs of all projects are known.
    virtual bool hasAllProjectsCost() const = 0;
    /// Every server of every project that has a poller, projects in list order.
    virtual std::vector<SnapshotServer> servers() const = 0;
    virtual std::optional<AgentLink> agentLink(const QUuid& project, std::int64_t server) const = 0;
    /// Every server that has an agent link now, by project identity and server number.
    virtual std::set<std::pair<QUuid, std::int64_t>> agentLinks() const = 0;
    virtual std::optional<AgentState> agentState(const QUuid& project,
                                                 std::int64_t server) const = 0;
    /// The project the settings window shows; none without projects.
    virtual std::optional<QUuid> selectedProject() const = 0;
    virtual SettingsStore& settings() = 0;
    virtual AppActions& actions() = 0;

    // ---- Agents ----

    /// Runs the agent pairing test against `value` on the server, writing into `folder`; `done`
    /// follows once it has ended.
    virtual void pairTestAgent(const Snapshots& folder, const QString& value, const QUuid& project,
                               std::int64_t server, std::function<void()> done) = 0;
    /// Asks the monitor to poll every project now (it reads the agents of known servers too).
    virtual void refreshNow() = 0;
    /// Removes every trace of the server's agent: its link and its pairing keys.
    virtual void removeAgent(const QUuid& project, std::int64_t server) = 0;

    // ---- Views ----

    /// Switches the whole application to the appearance.
    virtual void setAppearance(Appearance appearance) = 0;
    /// The tray item as it shows now (icon and readout) at twice its size, and what lies below it.
    virtual QImage trayPicture() const = 0;
    virtual QColor trayBackground() const = 0;
    virtual void showPanel() = 0;
    virtual void closePanel() = 0;
    /// The panel's content; null when there is none.
    virtual QWidget* panelContent() const = 0;
    /// The panel's geometry as one line of text.
    virtual QString panelFrames() const = 0;
    /// Shows the settings window (built on the first call) in front.
    virtual void showSettings() = 0;
    /// The settings window; null before the first showSettings().
    virtual QWidget* settingsWindow() const = 0;

    /// Ends the application with the exit code.
    virtual void quit(int code) = 0;
};

/// Screenshot mode's walk through the running application: waits a bounded time for cost figures
/// and agent snapshots, captures the tray with three readouts, then in the light and then the
/// dark appearance every panel page (with a line of panel geometry each) and the settings pages,
/// writes the frame lines to "frames.txt" and quits. The readout and the list style it changes go
/// through the settings overlay, so the user's saved settings are never written. An agent link
/// that appears while it runs (the pairing test's, or the one the agent page sets up for a server
/// without an agent) is removed with its keys at the end, so the user's agents are as they were.
/// Every wait is a single-shot timer: the application keeps running and drawing the state it sets.
class SnapshotRun final : public QObject {
    Q_OBJECT

public:
    struct Timings {
        /// Between two checks for cost figures or for agent snapshots.
        std::chrono::milliseconds check{500};
        /// How many checks each of those waits makes at most.
        int checks = 60;
        /// After each change of the tray's readout.
        std::chrono::milliseconds readout{400};
        /// After each panel route or settings page.
        std::chrono::milliseconds page{900};
    };

    static constexpr const char* framesFile = "frames.txt";

    /// `agentTest` is the value of the pairing test's variable; none runs no test.
    SnapshotRun(SnapshotHost& host, Snapshots folder, std::optional<QString> agentTest,
                Timings timings, QObject* parent = nullptr);
    SnapshotRun(SnapshotHost& host, Snapshots folder, std::optional<QString> agentTest,
                QObject* parent = nullptr);

    /// Starts the run; it goes on from the event loop and ends with `SnapshotHost::quit(0)`.
    void start();

private:
    /// General, alerts and about, and the selected project's page when there is one.
    static std::vector<SnapshotSettingsPage> settingsPageList(const std::optional<QUuid>& project);
    using Step = std::function<void()>;

    /// Runs `next` after `delay`, from the event loop.
    void after(std::chrono::milliseconds delay, Step next);
    void waitForCosts(int checksLeft);
    void chooseServers();
    void waitForSnapshots(int checksLeft);
    void pairTestServer();
    void captureReadouts(std::size_t index);
    void startAppearance(std::size_t index);
    void captureAlternate();
    void capturePage(std::size_t index);
    void captureSettingsPage(std::size_t index);
    void finish();

    SnapshotHost& host_;
    Snapshots folder_;
    std::optional<QString> agentTest_;
    Timings timings_;
    QTimer wait_;
    bool started_ = false;

    /// The agent links there were when the run started; any other is removed at its end.
    std::set<std::pair<QUuid, std::int64_t>> linksAtStart_;
    std::optional<SnapshotServer> testServer_;
    std::vector<SnapshotServer> paired_;
    std::optional<SnapshotServer> target_;
    /// The overlay before the readouts were laid over the settings.
    SettingsOverlay rememberedOverlay_;
    std::size_t appearance_ = 0;
    std::vector<SnapshotPage> pages_;
    std::vector<SnapshotSettingsPage> settingsPages_;
    QStringList frameLines_;
};

}  // namespace corvane
