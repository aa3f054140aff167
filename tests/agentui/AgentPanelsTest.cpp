// The agent panels over a real agent store: the overview's problem, update offer, tiles and
// notices with their order and in-place updates; the invitation following the link; the system
// card's header, usage rows and menu; the removal question against Escape on the server page;
// grabs of the page in light and dark.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QtTest/QTest>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "corvane/agentui/AgentInvitation.h"
#include "corvane/agentui/AgentNotice.h"
#include "corvane/agentui/AgentOverview.h"
#include "corvane/agentui/AgentSystemCard.h"
#include "corvane/agentui/UsageBar.h"
#include "corvane/core/AgentStore.h"
#include "corvane/detail/ServerDetailView.h"
#include "corvane/kit/ElidedLabel.h"
#include "corvane/kit/RollingLabel.h"
#include "corvane/kit/Theme.h"
#include "corvane/kit/Tip.h"
#include "corvane/shell/app/AgentStoreAgentSetupModel.h"
#include "support/core/AgentStoreWorld.h"
#include "support/ui/AgentSnapshots.h"
#include "support/ui/AppearanceGrabs.h"
#include "support/ui/Parts.h"
#include "support/ui/Segments.h"
#include "support/ui/ServerPageFixture.h"
#include "support/ui/Settle.h"
#include "support/ui/TextInk.h"

#include "agentui/AgentPanelsFixture.h"
namespace corvane::testing {
namespace {

// Drives the agent panels by replacing the server's state in a real store and reads the outcome
// from the named parts of the widgets. A test pairs first, because the panels and the problem
// texts depend on the link, then sets a state, builds the overview or the card and lets the layout
// settle before it compares positions and sizes. Tests of the page fixture open a whole server
// page instead, where keys, tabs and menu items act across several views. The counters setups,
// dockers and backs record which callback a click or key has reached.
TEST(AgentOverviewPanel, AProblemStaysAboveTheEarlierTilesOrStandsAlone) {
    AgentPanelsWorld world;
    world.pair();
    const AgentProblem refused = AgentProblem::agent(fernhold::AgentError::Kind::refused);
    // The state holds a reading and a problem at once: the earlier figures stay on show while the
    // notice tells that the agent now refuses.
    world.setState(agentFixture("snapshot-healthy.json"), refused);
    auto panel = world.overview();
    waitUntilSettled(*panel);

    AgentNotice* problem = findPart<AgentNotice>(*panel, "agentProblemNotice");
    ASSERT_NE(problem, nullptr);
    EXPECT_EQ(problem->kind(), AgentNotice::Kind::warning);
    // The expected text is made from the same problem and link, so the wording is not fixed here.
    // Dereferencing the link relies on the pairing above.
    EXPECT_EQ(problem->textLabel()->text(), refused.text(*world.link()));
    ASSERT_NE(panelsNoticeAction(problem), nullptr);
    EXPECT_EQ(panelsNoticeAction(problem)->text(), "Help");
    EXPECT_EQ(findPart<QAbstractButton>(*problem, "noticeCopy"), nullptr);
    // isVisibleTo asks whether the part would show if the panel did, so the answer does not depend
    // on the state of the window.
    EXPECT_TRUE(part(*panel, "agentTiles")->isVisibleTo(panel.get()));
    EXPECT_FALSE(part(*panel, "agentConnecting")->isVisibleTo(panel.get()));
    EXPECT_LT(panelsTop(problem, panel.get()), panelsTop(part(*panel, "agentTiles"), panel.get()));
    QTest::mouseClick(panelsNoticeAction(problem), Qt::LeftButton);
    // "Help" runs the setup callback handed to the panel in its inputs.
    EXPECT_EQ(world.setups, 1);

    // Never a reading: the notice alone, no tiles and no placeholder.
    world.setState(std::nullopt, refused);
    // The parts are read straight after setState without running the event loop, so the panel has
    // to follow the store at once. Only positions and sizes need the wait for the layout.
    ASSERT_NE(findPart<AgentNotice>(*panel, "agentProblemNotice"), nullptr);
    EXPECT_FALSE(part(*panel, "agentTiles")->isVisibleTo(panel.get()));
    EXPECT_FALSE(part(*panel, "agentConnecting")->isVisibleTo(panel.get()));
    EXPECT_TRUE(panelsIssues(*panel).empty());

    // Neither reading nor problem, or no state at all: connecting.
    struct Case {
        const char* name;
        bool state;
    };
    // Both cases run on the same panel, one after the other: first an entry for the server that
    // holds neither reading nor problem, then a store without an entry for it.
    for (const Case& c : {Case{"empty state", true}, Case{"no state", false}}) {
        if (c.state) {
            world.setState(std::nullopt);
        } else {
            world.agents.setStates({});
        }
        // The problem notice must be gone, not just hidden. The update notice differs: it stays in
        // the panel and is judged by its visibility.
        EXPECT_EQ(findPart<AgentNotice>(*panel, "agentProblemNotice"), nullptr) << c.name;
        EXPECT_TRUE(part(*panel, "agentConnecting")->isVisibleTo(panel.get())) << c.name;
        EXPECT_FALSE(part(*panel, "agentTiles")->isVisibleTo(panel.get())) << c.name;
    }
}

TEST(AgentOverviewPanel, EveryNoticeInItsPlaceWithTheUpdateCommandAndTheDockerShortcut) {
    AgentPanelsWorld world;
    // An agent paired as 0.1.0 is old enough to bring up the update offer.
    world.pair("0.1.0");
    world.setState(agentFixture("snapshot-every-notice.json"),
                   AgentProblem::agent(fernhold::AgentError::Kind::timedOut));
    auto panel = world.overview();
    waitUntilSettled(*panel);

    ASSERT_NE(findPart<AgentNotice>(*panel, "agentProblemNotice"), nullptr);
    ASSERT_TRUE(part<AgentNotice>(*panel, "agentUpdateNotice")->isVisibleTo(panel.get()));
    EXPECT_EQ(part<AgentNotice>(*panel, "agentUpdateNotice")->kind(), AgentNotice::Kind::info);
    EXPECT_EQ(panelsNoticeAction(part<AgentNotice>(*panel, "agentUpdateNotice")), nullptr);
    const std::vector<AgentNotice*> issues = panelsIssues(*panel);
    // The places matter below: 0 is the read-only file system, 1 the full disk, 2 the failed
    // units, 3 Docker and 4 the reboot.
    ASSERT_EQ(issues.size(), 5u);
    // The expected order from top to bottom. With the five issues this makes eight widgets, and
    // comparing each with the one before it is enough, since the tops must strictly rise.
    std::vector<const QWidget*> order = {findPart<AgentNotice>(*panel, "agentProblemNotice"),
                                         part<AgentNotice>(*panel, "agentUpdateNotice"),
                                         part(*panel, "agentTiles")};
    order.insert(order.end(), issues.begin(), issues.end());
    for (std::size_t i = 1; i < order.size(); ++i) {
        EXPECT_LT(panelsTop(order[i - 1], panel.get()), panelsTop(order[i], panel.get())) << i;
    }

    // Wrapped texts settle their heights over a few layout passes.
    waitUntilSettled(*panel);
    // A one-line notice is one line high, whatever its text would need at another width.
    EXPECT_EQ(issues[3]->height(), issues[1]->height());
    EXPECT_EQ(issues[4]->height(), issues[1]->height());
    // The read-only message wraps at this width. It shows that heights do follow the text, so the
    // equal heights above are not just one fixed height for all notices.
    EXPECT_GT(issues[0]->height(), issues[1]->height());
    // The update offer, built before the panel had its width, takes the lines it needs at the
    // width it has; narrowed and widened again, it returns to that height.
    QLabel* offer = part<AgentNotice>(*panel, "agentUpdateNotice")->textLabel();
    QLabel measure(offer->text());
    // A separate label works out the height independently of the panel. Font, wrapping and margins
    // all influence where the lines break, so each is copied; with one left out, heightForWidth
    // would answer for a different label.
    measure.setFont(offer->font());
    measure.setWordWrap(true);
    measure.setContentsMargins(offer->contentsMargins());
    EXPECT_EQ(offer->height(), measure.heightForWidth(offer->width()));
    // The height at 390 is kept as the reference. At 250 the text needs at least as many lines,
    // and a height left over from that pass would show once the panel is back at 390.
    const int offerHeight = part<AgentNotice>(*panel, "agentUpdateNotice")->height();
    for (int width : {250, 390}) {
        panel->resize(width, 600);
        waitUntilSettled(*panel);
    }
    EXPECT_EQ(part<AgentNotice>(*panel, "agentUpdateNotice")->height(), offerHeight);

    // The update command, with its leading blank, goes to the clipboard.
    ASSERT_NE(part<QAbstractButton>(*panel, "agentUpdateNotice/noticeCopy"), nullptr);
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    QTest::mouseClick(part<QAbstractButton>(*panel, "agentUpdateNotice/noticeCopy"),
                      Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), AgentStore::updateCommand());
    // The comparison above would still hold if updateCommand itself lost its leading blank, so the
    // start is checked on its own.
    EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith(QStringLiteral(" curl -fsSL ")));

    // Only the Docker notice has an action, and it opens the Docker tab.
    for (std::size_t i = 0; i < issues.size(); ++i) {
        // The check works both ways: the Docker notice at place 3 must have an action, and the
        // other four must have none.
        EXPECT_EQ(panelsNoticeAction(issues[i]) != nullptr, i == 3) << i;
    }
    EXPECT_EQ(panelsNoticeAction(issues[3])->text(), "Show");
    QTest::mouseClick(panelsNoticeAction(issues[3]), Qt::LeftButton);
    EXPECT_EQ(world.dockers, 1);
    // The Docker shortcut has a callback of its own, so the one for the setup must not have run.
    EXPECT_EQ(world.setups, 0);
}

TEST(AgentOverviewPanel, TilesShowTheReadingAndUpdateInPlace) {
    AgentPanelsWorld world;
    world.pair();
    world.setState(agentFixture("snapshot-healthy.json"));
    auto panel = world.overview();
    waitUntilSettled(*panel);
    EXPECT_FALSE(part<AgentNotice>(*panel, "agentUpdateNotice")
                     ->isVisibleTo(panel.get()));  // 0.2.0 is new enough

    // This pointer, like the one to the Up tile, is kept for the whole test; reading through it
    // after later states shows that the tile is updated and not rebuilt.
    AgentTile* memory = part<AgentTile>(*panel, "agentMemoryTile");
    EXPECT_EQ(memory->value(), "40%");
    EXPECT_EQ(part<QLabel>(*memory, "agentTileDetail")->text(), "3.2 GB of 8.0 GB");
    ASSERT_NE(panelsTileBar(memory), nullptr);
    // 3.2 GB of 8.0 GB is 0.4. The tolerance is there because whole byte counts need not divide to
    // exactly that.
    EXPECT_NEAR(panelsTileBar(memory)->fraction(), 0.4, 1e-6);
    EXPECT_EQ(panelsTileBar(memory)->color(), Theme::green());
    EXPECT_EQ(panelsTextColour(part<QLabel>(*memory, "agentTileValue")), Theme::text());
    ASSERT_TRUE(part<AgentTile>(*panel, "agentDiskTile")->isVisibleTo(panel.get()));
    EXPECT_EQ(part<AgentTile>(*panel, "agentDiskTile")->title(), "Disk");
    // 15 GB of 39 GB is about 0.385, which is shown as 38%.
    EXPECT_EQ(part<AgentTile>(*panel, "agentDiskTile")->value(), "38%");
    EXPECT_EQ(part<QLabel>(*panel, "agentDiskTile/agentTileDetail")->text(), "15 GB of 39 GB");
    AgentTile* up = part<AgentTile>(*panel, "agentUpTile");
    // Whole days are shown: from the boot on Dec 6 at 5:46 AM to the world's time, Dec 14 at 8:13
    // AM, both taken as UTC, it is 8 days and about two and a half hours.
    EXPECT_EQ(up->value(), "8 days");
    EXPECT_EQ(part<QLabel>(*up, "agentTileDetail")->text(), "load 0.12");
    // The helper also gives null for a bar that exists but is hidden, so this holds whichever way
    // the tile goes without one.
    EXPECT_EQ(panelsTileBar(up), nullptr);
    ASSERT_NE(Tip::of(up), nullptr);
    EXPECT_EQ(Tip::of(up)->text(),
              "Booted Dec 6, 2025 5:46 AM. Debian GNU/Linux 12 (bookworm), "
              "kernel 6.1.0-28-amd64");

    // A server with nothing to report: same tiles, no Disk tile, a stub of a bar.
    world.setState(agentFixture("snapshot-no-memory-no-load.json"));
    // The same object must still be there; a rebuilt tile would leave the kept pointers dangling.
    EXPECT_EQ(part<AgentTile>(*panel, "agentMemoryTile"), memory);
    // A total of 0 must not reach the reader as a failed division: the figure says 0%, and the
    // fill is the stub of 3 out of 100.
    EXPECT_EQ(memory->value(), "0%");
    EXPECT_EQ(part<QLabel>(*memory, "agentTileDetail")->text(), "0 MB of 0 MB");
    ASSERT_NE(panelsTileBar(memory), nullptr);
    EXPECT_DOUBLE_EQ(UsageBar::fillWidth(panelsTileBar(memory)->fraction(), 100), 3.0);
    EXPECT_EQ(panelsTileBar(memory)->color(), Theme::green());
    EXPECT_FALSE(part<AgentTile>(*panel, "agentDiskTile")->isVisibleTo(panel.get()));
    // Without a load the label stays in the tile with an empty text, and the old "load 0.12" must
    // not linger.
    EXPECT_EQ(part<QLabel>(*up, "agentTileDetail")->text(), "");

    // A full memory turns the figure and the bar red.
    fernhold::AgentSnapshot full = agentFixture("snapshot-every-notice.json");
    // The snapshot stays in a local variable, so that the later steps can change a few fields and
    // leave the rest equal.
    world.setState(full);
    // The figure in red as text: a shade of it that reads on the tile.
    const QColor figure = panelsTextColour(part<QLabel>(*memory, "agentTileValue"));
    // The figure need not be the plain red of the bar: it may be another shade, as long as its
    // contrast with the card surface is at least 4.5.
    EXPECT_TRUE(isShadeOf(figure, ThemeColor::red)) << figure.name().toStdString();
    EXPECT_GE(Theme::contrast(figure, Theme::surfaceOf(QApplication::palette(), ThemeColor::card)),
              4.5);
    EXPECT_EQ(panelsTileBar(memory)->color(), Theme::red());
    // This time the tile names the mount point, while the healthy server's tile said just "Disk".
    EXPECT_EQ(part<AgentTile>(*panel, "agentDiskTile")->title(), "Disk /data");

    // Notices are kept by their place: an unchanged place keeps its notice.
    const std::vector<AgentNotice*> before = panelsIssues(*panel);
    ASSERT_EQ(before.size(), 5u);
    // Two changes at once: the reboot notice at place 4 goes, so five become four, and place 2
    // gets a new text through the other failed unit.
    full.system.rebootRequired = false;
    full.system.failedUnits = {"nginx.service"};
    world.setState(full);
    const std::vector<AgentNotice*> after = panelsIssues(*panel);
    ASSERT_EQ(after.size(), 4u);
    // Places 0, 1 and 3 have to keep their very widgets. Place 2 is left out of this comparison
    // because its text has changed.
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(after[1], before[1]);
    EXPECT_EQ(after[3], before[3]);
    EXPECT_EQ(panelsTexts(after),
              (QStringList{"/mnt/backup is read-only. The file system may have errors.",
                           "/data is 92% full.",
                           "nginx.service failed. Check it with systemctl status nginx.service.",
                           "Docker: web needs attention."}));

    // Agent texts stay as they are, in the tip too.
    full.host.os = "<b>Debian</b>";
    world.setState(full);
    EXPECT_TRUE(Tip::of(up)->text().contains(QStringLiteral("<b>Debian</b>")));
}

/// A disk with a long mount point: its tile title is cut to the tile at any width, never past it.
TEST(AgentOverviewPanel, ALongDiskTitleEndsInAnEllipsisInsideItsTile) {
    AgentPanelsWorld world;
    world.pair();
    fernhold::AgentSnapshot snapshot = agentFixture("snapshot-every-notice.json");
    // All mount points are lengthened, so the title is long whichever disk the tile picks.
    for (auto& disk : snapshot.disks) {
        disk.mount += "/with/a/very/long/mount/point/name";
    }
    world.setState(snapshot);
    auto panel = world.overview();
    AgentTile* disk = part<AgentTile>(*panel, "agentDiskTile");
    // title() keeps the whole text; the cut concerns what the label shows, which is read through
    // shownText below.
    EXPECT_EQ(disk->title(), "Disk /data/with/a/very/long/mount/point/name");
    auto* title = part<ElidedLabel>(*disk, "agentTileLabel/compactTitle");
    // The second width takes the panel from 390 to 300 while it is shown, so the title has to be
    // cut anew and not just once when it is built.
    for (const int width : {390, 300}) {
        SCOPED_TRACE(width);
        panel->resize(width, 600);
        waitUntilSettled(*panel);
        const QString shown = title->shownText();
        EXPECT_TRUE(shown.startsWith(QStringLiteral("Disk /"))) << shown.toStdString();
        EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
        // The shown text, ellipsis included, is measured in the label's own font and must fit into
        // the label's width.
        EXPECT_LE(title->fontMetrics().horizontalAdvance(shown), title->width());
        // The tiles still share the row evenly.
        EXPECT_EQ(disk->width(), part<AgentTile>(*panel, "agentMemoryTile")->width());
    }
}

/// The tiles of the overview's row share their top and their height, whether a tile carries a
/// usage bar or not (Up never does), with and without swap, Docker figures and a disk.
TEST(AgentOverviewPanel, TilesOfTheRowShareTheirTopAndHeight) {
    struct Case {
        const char* name;
        const char* fixture;
        bool swap;
        bool docker;
    };
    // The swap and Docker flags are applied to the loaded fixture below, so each case states them
    // itself instead of relying on what the file holds.
    const Case cases[] = {
        {"healthy, swap, Docker", "snapshot-docker-troubled.json", true, true},
        {"healthy, no swap, no Docker", "snapshot-healthy.json", false, false},
        {"every notice, swap, no Docker", "snapshot-every-notice.json", true, false},
        {"nothing to report: no disk", "snapshot-no-memory-no-load.json", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh world and panel, so no hidden bar or old height is carried over
        // from the case before.
        AgentPanelsWorld world;
        world.pair();
        fernhold::AgentSnapshot snapshot = agentFixture(c.fixture);
        if (c.swap) {
            // 2 GiB of swap with 1 GiB of it free, so half is in use.
            snapshot.memory.swapTotal = 2147483648;
            snapshot.memory.swapFree = 1073741824;
        } else {
            snapshot.memory.swapTotal = 0;
            snapshot.memory.swapFree = 0;
        }
        // Docker figures are taken away where a case wants none but never made up, so a case with
        // Docker needs a fixture that has them. The assertion below catches a file that does not
        // fit its case.
        if (!c.docker) {
            snapshot.docker.reset();
        }
        ASSERT_EQ(snapshot.docker.has_value(), c.docker);
        world.setState(snapshot);
        auto panel = world.overview();
        panel->resize(390, 600);
        waitUntilSettled(*panel);
        AgentTile* up = part<AgentTile>(*panel, "agentUpTile");
        ASSERT_TRUE(up->isVisibleTo(panel.get()));
        for (const char* name : {"agentMemoryTile", "agentDiskTile"}) {
            SCOPED_TRACE(name);
            AgentTile* tile = part<AgentTile>(*panel, name);
            // The server without disks hides the Disk tile; its geometry says nothing about the
            // row and is passed over.
            if (!tile->isVisibleTo(panel.get())) {
                continue;
            }
            EXPECT_NE(panelsTileBar(tile), nullptr);
            // y() is relative to the parent, so the comparison works for tiles that sit side by
            // side in the same parent.
            EXPECT_EQ(tile->y(), up->y());
            EXPECT_EQ(tile->height(), up->height());
        }
        // The parts of the tile without a bar start where those of the others do.
        AgentTile* memory = part<AgentTile>(*panel, "agentMemoryTile");
        // Equal outer frames would still allow the contents of the Up tile to slip down into the
        // room its missing bar leaves, so the top of the figure inside the tile is compared too.
        EXPECT_EQ(part<QWidget>(*up, "agentTileValue")->y(),
                  part<QWidget>(*memory, "agentTileValue")->y());
    }
}

/// The system card's facts: a long one is shortened in the middle, its line still selectable.
TEST(AgentSystemCardFacts, ALongFactIsShortenedInTheMiddleAndStaysSelectable) {
    AgentPanelsWorld world;
    world.pair();
    fernhold::AgentSnapshot snapshot = agentFixture("snapshot-healthy.json");
    // Both ends of the text can be recognised, "Debian" at the start and "END" at the end, so a
    // cut in the middle can be told from a cut at either end.
    snapshot.host.os =
        "Debian GNU/Linux 12 (bookworm) with a rather long vendor suffix that cannot fit END";
    world.setState(snapshot);
    auto card = world.systemCard();
    waitUntilSettled(*card);
    auto* value = part<ElidedLabel>(*card, "agentSystemRow/agentFactValue");
    // The label keeps the full fact even though it shows a shortened one.
    EXPECT_EQ(value->text(), QString::fromStdString(snapshot.host.os));
    const QString shown = value->shownText();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Debian"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("END"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    EXPECT_LE(value->fontMetrics().horizontalAdvance(shown), value->width());
    EXPECT_TRUE(value->isSelectable());
}

/// A server page with the agent panels in place, as the application builds it.
class AgentPanelsPageTest : public ::testing::Test {
protected:
    // Builds the page, installs the agent panels before it is first shown and waits until the
    // window is active, as the tests go on to send keys and clicks to it. The fixture owns the
    // page, so a second call would destroy the one returned before.
    ServerDetailView& open() {
        ServerDetailView::Inputs inputs;
        inputs.project = world.project;
        inputs.server = world.server;
        inputs.back = [this] { ++backs; };
        inputs.openAgent = [this] { ++setups; };
        page = std::make_unique<ServerDetailView>(world.model, world.actions, std::move(inputs));
        page->installAgentPanels(panels);
        page->setFixedWidth(390);
        page->resize(390, 1000);
        page->show();
        page->activateWindow();
        // This is an EXPECT because an ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(QTest::qWaitForWindowActive(page.get(), testing::patienceMs));
        return *page;
    }
    void setState(std::optional<fernhold::AgentSnapshot> snapshot,
                  std::optional<AgentProblem> problem = std::nullopt) {
        AgentState state;
        state.snapshot = std::move(snapshot);
        state.problem = std::move(problem);
        // The state counts as seen 12 seconds before the world's present time, so its age does not
        // depend on the moment of the call.
        state.seen = world.clock->now() - std::chrono::seconds(12);
        world.agents.setStates(
            {{AgentStore::serverKey(world.project.id, ServerPageWorld::serverID), state}});
    }
    // Searches the page anew at each call and gives null while the page has no card; the result is
    // valid as long as the page lives.
    AgentSystemCard* card() const { return page->findChild<AgentSystemCard*>(); }

    // The order of the members matters: panels is built from parts of world, and the page uses
    // both. Members are destroyed in reverse, so the page goes first and world last.
    ServerPageWorld world;
    AgentStoreAgentSetupModel panels{world.agents, world.clock};
    std::unique_ptr<ServerDetailView> page;
    int backs = 0;
    int setups = 0;
};

TEST_F(AgentPanelsPageTest, EscapeClosesTheRemovalQuestionBeforeItLeavesThePage) {
    ServerDetailView& view = open();
    // The pairing comes after the page is open, so the page has to notice the new link and bring
    // up its panels by itself.
    world.pair();
    setState(agentFixture("snapshot-healthy.json"));
    ASSERT_TRUE(pressServerTab(view, ServerTab::details));
    ASSERT_NE(card(), nullptr);
    ASSERT_TRUE(card()->isVisible());
    // The text must match the menu item exactly, down to the single ellipsis character. The item
    // is triggered directly, without opening the menu.
    panelsAction(part<QMenu>(*card(), "agentMenu"), "Remove agent from Corvane…")->trigger();
    ASSERT_TRUE(part(*card(), "agentRemoveConfirmation")->isVisible());

    QTest::keyClick(&view, Qt::Key_Escape);
    EXPECT_FALSE(part(*card(), "agentRemoveConfirmation")->isVisible());
    // The first Escape is used up by the question and must not reach the way back; closing the
    // question also leaves the link in the store.
    EXPECT_EQ(backs, 0);
    EXPECT_TRUE(world.agents.link(world.project.id, ServerPageWorld::serverID).has_value());

    // With the question closed, the same key on the same page now goes back.
    QTest::keyClick(&view, Qt::Key_Escape);
    EXPECT_EQ(backs, 1);
}

TEST_F(AgentPanelsPageTest, PairingAgainSwapsThePanelsForTheInvitationInPlace) {
    ServerDetailView& view = open();
    world.pair();
    setState(agentFixture("snapshot-every-notice.json"));
    // Both panels are found at this point although one of them is hidden: the page holds the two
    // side by side and switches their visibility.
    auto* overview = part(view, "agentOverview")->findChild<AgentOverview*>();
    auto* invitation = part(view, "agentInvitation")->findChild<AgentInvitation*>();
    ASSERT_NE(overview, nullptr);
    ASSERT_NE(invitation, nullptr);
    EXPECT_TRUE(overview->isVisible());
    EXPECT_FALSE(invitation->isVisible());

    // "Show" on the Docker notice switches the page to its Docker tab.
    const std::vector<AgentNotice*> issues = panelsIssues(*overview);
    ASSERT_EQ(issues.size(), 5u);
    QTest::mouseClick(panelsNoticeAction(issues[3]), Qt::LeftButton);
    EXPECT_TRUE(part(view, "dockerTab")->isVisibleTo(&view));

    // The Docker tab is still open from the step above, and the agent menu belongs to the card on
    // the details tab.
    ASSERT_TRUE(pressServerTab(view, ServerTab::details));
    panelsAction(part<QMenu>(*card(), "agentMenu"), "Pair again")->trigger();
    ASSERT_TRUE(pressServerTab(view, ServerTab::overview));
    EXPECT_FALSE(overview->isVisible());
    EXPECT_TRUE(part(view, "insideCaption")->isVisible());
    EXPECT_TRUE(invitation->isVisible());
    EXPECT_EQ(part<QPushButton>(*invitation, "agentInvitationButton")->text(), "Continue setup");
    // Still the same object: pairing again hides the overview and does not delete it.
    EXPECT_EQ(part(view, "agentOverview")->findChild<AgentOverview*>(), overview);
    EXPECT_FALSE(card()->isVisibleTo(&view));
    QTest::mouseClick(part<QPushButton>(*invitation, "agentInvitationButton"), Qt::LeftButton);
    EXPECT_EQ(setups, 1);
}

/// Grabs the paired page's tabs (healthy; and with every notice, the problem and the update offer
/// of an old agent among them) and the invitation in light and dark; written to
/// CORVANE_GRAB_DIR when set.
TEST_F(AgentPanelsPageTest, GrabsFollowTheAppearance) {
    ServerDetailView& view = open();
    struct Shot {
        const char* name;
        const char* fixture;  // none: the invitation of an unpaired server
        const char* version;
        bool problem;
        ServerTab tab;
    };
    // The order of the shots is part of the test: a dark grab is compared with the light one at
    // the same index, and the last check reads indexes 1 and 3.
    const Shot shots[] = {
        {"invitation", nullptr, "", false, ServerTab::overview},
        {"healthy-overview", "snapshot-healthy.json", "0.2.0", false, ServerTab::overview},
        {"healthy-details", "snapshot-healthy.json", "0.2.0", false, ServerTab::details},
        {"every-notice-overview", "snapshot-every-notice.json", "0.1.0", true, ServerTab::overview},
        {"every-notice-details", "snapshot-every-notice.json", "0.1.0", true, ServerTab::details},
    };
    std::vector<QImage> light;
    // The body runs once for each appearance on the same page. Light has to come first, since the
    // dark run reads the images it stored.
    inLightAndDark([&](Appearance appearance) {
        std::size_t index = 0;
        for (const Shot& shot : shots) {
            // Each shot starts without a link. Otherwise the invitation in the second run would
            // meet the pairing left by the last shot of the first.
            world.agents.remove(world.project.id, ServerPageWorld::serverID);
            if (shot.fixture != nullptr) {
                const std::string version = shot.version;
                // The answers are set before pair(), which asks for them. The version is captured
                // by value, because the handlers may be called after this iteration has ended.
                world.agent->onPair([version](const FakeAgentClient::PairCall&) {
                    return fernhold::AgentPairing{"f1", version};
                });
                world.agent->onSnapshot(
                    [version](const FakeAgentClient::ReadCall&) { return agentSnapshot(version); });
                world.pair();
                // This replaces the reading that the pairing brought with the shot's own fixture,
                // and adds a time-out where the shot asks for a problem.
                setState(agentFixture(shot.fixture),
                         shot.problem ? std::optional<AgentProblem>(AgentProblem::agent(
                                            fernhold::AgentError::Kind::timedOut))
                                      : std::nullopt);
            }
            ASSERT_TRUE(pressServerTab(view, shot.tab));
            waitUntilSettled(view);

            const QImage image = view.grab().toImage();
            ASSERT_FALSE(image.isNull()) << shot.name;
            if (appearance == Appearance::light) {
                light.push_back(image);
            } else {
                // A dark image equal to its light one would mean that the page did not follow the
                // change of appearance.
                EXPECT_NE(image, light[index]) << shot.name;
            }
            ++index;
            keepGrab(image, QStringLiteral("agent-") + QString::fromLatin1(shot.name), appearance);
        }
    });
    // A failed ASSERT in the lambda leaves just the lambda, not the test, so the count is checked
    // here before images 1 and 3 are read.
    ASSERT_EQ(light.size(), std::size(shots));
    EXPECT_NE(light[1], light[3]);  // healthy and troubled overview
}

}  // namespace
}  // namespace corvane::testing
