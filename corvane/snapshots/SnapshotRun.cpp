/*
 * Drives a screenshot run as a chain of steps on one single-shot timer, so at most one step is
 * pending and the event loop runs between them. It waits for costs, picks servers, waits for agent
 * snapshots, pairs a test agent if asked to, and captures the menu bar readouts. Then, for each
 * appearance, it captures the alternate list, the panel pages and the settings pages, and at last
 * it cleans up and quits. Steps hand over through members such as target_, pages_ and appearance_,
 * so their order matters. Settings are changed through the overlay, which is put back after use.
 */
#include "corvane/snapshots/SnapshotRun.h"

#include <QWidget>

#include <algorithm>
#include <array>
#include <string_view>

#include "corvane/core/MenuBarReadout.h"
#include "corvane/core/SettingsStore.h"
#include "corvane/kit/AppActions.h"

namespace corvane {

namespace {

// A string_view need not end in a zero byte, so the length goes along with the pointer.
QString snapshotRawText(std::string_view raw) {
    return QString::fromLatin1(raw.data(), static_cast<qsizetype>(raw.size()));
}

PanelRoute serversRoute() {
    return PanelRoute{PanelRoute::Servers{}};
}

// The order here is the order of the passes. appearance_ indexes this array, and the second value
// ends the file names.
const std::array<std::pair<Appearance, const char*>, 2> snapshotAppearances = {{
    {Appearance::light, "light"},
    {Appearance::dark, "dark"},
}};

}  // namespace

SnapshotRun::SnapshotRun(SnapshotHost& host, Snapshots folder, std::optional<QString> agentTest,
                         Timings timings, QObject* parent)
    : QObject(parent),
      host_(host),
      folder_(std::move(folder)),
      agentTest_(std::move(agentTest)),
      timings_(timings) {
    wait_.setObjectName(QStringLiteral("snapshotStep"));
    wait_.setSingleShot(true);
    // Qt's default coarse timers may fire up to 5% off the interval.
    wait_.setTimerType(Qt::PreciseTimer);
}

SnapshotRun::SnapshotRun(SnapshotHost& host, Snapshots folder, std::optional<QString> agentTest,
                         QObject* parent)
    : SnapshotRun(host, std::move(folder), std::move(agentTest), Timings{}, parent) {}

void SnapshotRun::after(std::chrono::milliseconds delay, Step next) {
    // Without this, earlier steps would stay connected and run again at each timeout. Steps call
    // after() from within the timeout that runs them: Qt keeps the running functor alive although
    // its connection is cut here, and the new connection first fires at the next timeout.
    wait_.disconnect();
    connect(&wait_, &QTimer::timeout, this, std::move(next));
    wait_.start(delay);
}

// A second call does nothing; otherwise it would replace linksAtStart_ with a list that may hold
// links made by the run itself, and finish() would leave those in place.
void SnapshotRun::start() {
    if (started_) {
        return;
    }
    started_ = true;
    linksAtStart_ = host_.agentLinks();
    // A folder that cannot be made is no reason to stop: each write fails quietly then.
    (void)folder_.prepareFolder();
    // From the event loop, like every later step: the application finishes launching first.
    after(std::chrono::milliseconds(0), [this] { waitForCosts(timings_.checks); });
}

// Costs are waited for but not required: when the checks run out the run goes on without them.
// With three checks left it looks three times, waits after each look, and then moves on without a
// fourth look.
void SnapshotRun::waitForCosts(int checksLeft) {
    if (checksLeft <= 0 || host_.hasAllProjectsCost()) {
        chooseServers();
        return;
    }
    after(timings_.check, [this, checksLeft] {
        if (checksLeft - 1 <= 0) {
            chooseServers();
        } else {
            waitForCosts(checksLeft - 1);
        }
    });
}

void SnapshotRun::chooseServers() {
    const std::vector<SnapshotServer> servers = host_.servers();
    // Stays empty when no agent test was asked for or when every server already has a link; the
    // run then goes on without pairing.
    testServer_.reset();
    if (agentTest_) {
        for (const SnapshotServer& entry : servers) {
            if (!host_.agentLink(entry.project, entry.server.id)) {
                testServer_ = entry;
                break;
            }
        }
    }
    paired_.clear();
    for (const SnapshotServer& entry : servers) {
        const std::optional<AgentLink> link = host_.agentLink(entry.project, entry.server.id);
        // A link without a fingerprint is not waited for, yet its server is no candidate for the
        // test either, as that needs a server with no link at all.
        if (link && link->fingerprint) {
            paired_.push_back(entry);
        }
    }
    // The monitor reads agents for the servers its previous pass found, so a pass right after
    // launch reads none: one more pass now brings the snapshots within the wait.
    if (std::any_of(paired_.begin(), paired_.end(), [this](const SnapshotServer& entry) {
            const std::optional<AgentState> state =
                host_.agentState(entry.project, entry.server.id);
            return !state || !state->snapshot;
        })) {
        host_.refreshNow();
    }
    waitForSnapshots(timings_.checks);
}

// Goes straight on when paired_ is empty. The states are asked for anew at each check, and one
// missing snapshot is enough to wait again, until the checks run out.
void SnapshotRun::waitForSnapshots(int checksLeft) {
    bool missing = false;
    if (checksLeft > 0) {
        for (const SnapshotServer& entry : paired_) {
            const std::optional<AgentState> state =
                host_.agentState(entry.project, entry.server.id);
            if (!state || !state->snapshot) {
                missing = true;
                break;
            }
        }
    }
    if (!missing) {
        pairTestServer();
        return;
    }
    after(timings_.check, [this, checksLeft] {
        if (checksLeft - 1 <= 0) {
            pairTestServer();
        } else {
            waitForSnapshots(checksLeft - 1);
        }
    });
}

// Settles the server whose pages are shown: the test server first, then the first paired one, then
// the first in the list. With no servers target_ stays unset and the page list leaves its pages
// out.
void SnapshotRun::pairTestServer() {
    if (testServer_) {
        target_ = testServer_;
    } else if (!paired_.empty()) {
        target_ = paired_.front();
    } else {
        const std::vector<SnapshotServer> servers = host_.servers();
        if (!servers.empty()) {
            target_ = servers.front();
        }
    }
    if (!testServer_) {
        captureReadouts(0);
        return;
    }
    // No timer is pending from here on: the run continues only once the host calls back.
    host_.pairTestAgent(folder_, agentTest_.value_or(QString()), testServer_->project,
                        testServer_->server.id, [this] {
                            // Back from the event loop: the test may end inside a call of ours.
                            after(std::chrono::milliseconds(0), [this] { captureReadouts(0); });
                        });
}

void SnapshotRun::captureReadouts(std::size_t index) {
    static constexpr std::array<MenuBarReadout, 3> readouts = {
        MenuBarReadout::cpu, MenuBarReadout::cost, MenuBarReadout::alerts};
    SettingsStore& settings = host_.settings();
    // Only before the first change: read at a later index, the overlay would already hold a
    // readout set by this run.
    if (index == 0) {
        rememberedOverlay_ = settings.overlay();
    }
    if (index == readouts.size()) {
        settings.setOverlay(rememberedOverlay_);
        host_.showPanel();
        startAppearance(0);
        return;
    }
    SettingsOverlay overlay = settings.overlay();
    overlay.readout = readouts[index];
    settings.setOverlay(overlay);
    // The picture is taken after a delay, so that the tray has time to show the new readout.
    after(timings_.readout, [this, index] {
        folder_.capture(host_.trayPicture(), host_.trayBackground(),
                        QStringLiteral("menubar-") + snapshotRawText(rawValue(readouts[index])));
        captureReadouts(index + 1);
    });
}

void SnapshotRun::startAppearance(std::size_t index) {
    if (index == snapshotAppearances.size()) {
        finish();
        return;
    }
    appearance_ = index;
    host_.setAppearance(snapshotAppearances[index].first);
    std::optional<AgentState> targetState;
    if (target_) {
        // Read again for each appearance, so a snapshot that arrives during the light pass can add
        // Docker pages to the dark one.
        targetState = host_.agentState(target_->project, target_->server.id);
    }
    pages_ = snapshotchoices::pageList(target_, targetState, host_.servers());
    captureAlternate();
}

void SnapshotRun::captureAlternate() {
    SettingsStore& settings = host_.settings();
    const SettingsOverlay remembered = settings.overlay();
    SettingsOverlay overlay = remembered;
    // Flips the value in force, so this picture shows the layout that the ordinary "servers" page
    // does not.
    overlay.compactList = !settings.value().compactList;
    settings.setOverlay(overlay);
    host_.actions().setRoute(serversRoute());
    after(timings_.page, [this, remembered] {
        const QString name = QString::fromLatin1(snapshotAppearances[appearance_].second);
        folder_.capture(host_.panelContent(), QStringLiteral("panel-servers-alternate-") + name);
        // Put back before the first page, or all panel pages would be taken in the flipped layout.
        host_.settings().setOverlay(remembered);
        capturePage(0);
    });
}

// Captures one page per call and calls itself for the next. Past the last one it closes the panel
// and turns to the settings window.
void SnapshotRun::capturePage(std::size_t index) {
    if (index == pages_.size()) {
        host_.actions().setRoute(serversRoute());
        host_.closePanel();
        settingsPages_ = settingsPageList(host_.selectedProject());
        captureSettingsPage(0);
        return;
    }
    host_.actions().setRoute(pages_[index].route);
    after(timings_.page, [this, index] {
        // The page "servers" in the light pass gives "servers-light", used in the picture name
        // "panel-servers-light" and at the start of its frame line.
        const QString name = pages_[index].name + QLatin1Char('-') +
                             QString::fromLatin1(snapshotAppearances[appearance_].second);
        folder_.capture(host_.panelContent(), QStringLiteral("panel-") + name);
        // Recorded whether or not the picture could be written.
        frameLines_.append(name + QStringLiteral(": ") + host_.panelFrames());
        capturePage(index + 1);
    });
}

void SnapshotRun::captureSettingsPage(std::size_t index) {
    if (index == settingsPages_.size()) {
        // capturePage() closed the panel before the settings pages, and the next appearance
        // captures its content again. After the last appearance, startAppearance() finishes the
        // run instead.
        host_.showPanel();
        startAppearance(appearance_ + 1);
        return;
    }
    host_.settings().setRequestedPage(settingsPages_[index].page);
    host_.showSettings();
    after(timings_.page, [this, index] {
        const QString name = settingsPages_[index].name + QLatin1Char('-') +
                             QString::fromLatin1(snapshotAppearances[appearance_].second);
        folder_.capture(host_.settingsWindow(), QStringLiteral("settings-") + name);
        captureSettingsPage(index + 1);
    });
}

void SnapshotRun::finish() {
    if (testServer_) {
        host_.removeAgent(testServer_->project, testServer_->server.id);
    }
    // Pages set agent links up as a user's visit would (the agent page prepares one for a server
    // without an agent, with a new pairing key): none of them outlives the run.
    for (const auto& [project, server] : host_.agentLinks()) {
        // Links that were there before the run are kept.
        if (!linksAtStart_.contains({project, server})) {
            host_.removeAgent(project, server);
        }
    }
    (void)folder_.write(QString::fromLatin1(framesFile),
                        frameLines_.join(QLatin1Char('\n')).toUtf8());
    // Comes last, after the links are removed and the frame lines written; a failed write does not
    // change the value passed.
    host_.quit(0);
}

std::vector<SnapshotSettingsPage> SnapshotRun::settingsPageList(
    const std::optional<QUuid>& project) {
    std::vector<SnapshotSettingsPage> pages = {
        {QStringLiteral("general"), SettingsPage::general()},
        {QStringLiteral("alerts"), SettingsPage::alerts()},
        {QStringLiteral("about"), SettingsPage::about()},
    };
    // Without a selected project each appearance gets three settings pages, with one four.
    if (project) {
        pages.push_back({QStringLiteral("project"), SettingsPage{SettingsPage::Project{*project}}});
    }
    return pages;
}

}  // namespace corvane
