// The Docker tab: its header, error and empty line, group cards that remember being opened or
// closed per server, container rows, disk usage and volumes, in-place updates, and grabs in light
// and dark.

#include "corvane/agentui/DockerPanel.h"
#include "corvane/kit/access/HeardValue.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QLabel>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

#include "corvane/agentui/AgentNotice.h"
#include "corvane/agentui/ContainerJudging.h"
#include "corvane/agentui/ContainerRow.h"
#include "corvane/agentui/HealthBadge.h"
#include "corvane/kit/RowButtonStyle.h"
#include "support/ui/AppearanceGrabs.h"
#include "support/ui/DockerFixtures.h"
#include "support/ui/DrawnTexts.h"
#include "support/ui/Heard.h"
#include "support/ui/HeardOpening.h"
#include "support/ui/Parts.h"
#include "support/ui/Settle.h"
#include "support/ui/TextInk.h"

namespace corvane::testing {
namespace {

using namespace std::chrono_literals;
using Container = fernhold::Docker::Container;

// Gives each test its own world, with the model, the stored group choices and the clock, and the
// panels built on it. World is declared before the panels, so it is destroyed after them and the
// model they were given outlives them.
class DockerPanelTest : public ::testing::Test {
protected:
    // The server number goes into the key under which group choices are stored, so two calls with
    // different numbers act as two servers sharing one model. The returned reference stays good
    // after further calls: when the vector grows it moves the owning pointers, not the panels.
    DockerPanel& show(const fernhold::Docker& docker, std::int64_t server = 42) {
        auto* panel = new DockerPanel(docker, world.model, world.key(server),
                                      [this](const QString& name) { opened << name; });
        panels.emplace_back(panel);
        panel->resize(390, panel->sizeHint().height());
        panel->show();
        return *panel;
    }

    // Reads the names from what the rows show rather than from the reading, in the card's order.
    // Every row button has to contain a ContainerRow. A closed card has no rows and gives an empty
    // list.
    static QStringList rowNames(const DockerGroupCard& card) {
        QStringList names;
        for (const RowButton* row : card.rows()) {
            names << row->findChild<ContainerRow*>()->shown().name;
        }
        return names;
    }

    DockerWorld world;
    std::vector<std::unique_ptr<DockerPanel>> panels;
    // Container names passed to the panel's open callback, in click order.
    QStringList opened;
};

TEST_F(DockerPanelTest, AnErrorWithoutContainersShowsTheWarningAndAnEmptyLine) {
    DockerPanel& panel = show(dockerFixture("docker-error-no-containers.json"));
    ASSERT_NE(findPart<AgentNotice>(panel, "dockerErrorNotice"), nullptr);
    EXPECT_EQ(findPart<AgentNotice>(panel, "dockerErrorNotice")->kind(),
              AgentNotice::Kind::warning);
    EXPECT_EQ(findPart<AgentNotice>(panel, "dockerErrorNotice")->textLabel()->text(),
              "Cannot connect to the Docker daemon at unix:///var/run/docker.sock.");
    // This notice offers neither an action nor a copy button; findPart gives null for a part that
    // is not there.
    EXPECT_EQ(findPart<QAbstractButton>(*findPart<AgentNotice>(panel, "dockerErrorNotice"),
                                        "noticeAction"),
              nullptr);
    EXPECT_EQ(
        findPart<QAbstractButton>(*findPart<AgentNotice>(panel, "dockerErrorNotice"), "noticeCopy"),
        nullptr);
    EXPECT_EQ(part<QLabel>(panel, "containersSummary")->text(), "0 of 0 running");
    // The label stays in place but blank, as the error notice above already accounts for the
    // missing containers.
    EXPECT_TRUE(part<QLabel>(panel, "noContainers")->isVisibleTo(&panel));
    EXPECT_EQ(part<QLabel>(panel, "noContainers")->text(), "");
    EXPECT_TRUE(groupCards(panel).empty());
    // The blocks exist but are hidden when the reading has no disk usage or volumes, so visibility
    // is checked here rather than existence.
    EXPECT_FALSE(part(panel, "dockerDiskUsage")->isVisibleTo(&panel));
    EXPECT_FALSE(part(panel, "dockerVolumes")->isVisibleTo(&panel));

    // Without the error the line speaks; with containers it goes.
    panel.setDocker(fernhold::Docker{});
    EXPECT_EQ(findPart<AgentNotice>(panel, "dockerErrorNotice"), nullptr);
    EXPECT_EQ(part<QLabel>(panel, "noContainers")->text(), "No containers on this server.");
    // An error and containers can arrive together: the notice and the group card are then shown
    // side by side, and just the empty line goes.
    fernhold::Docker one;
    one.containers.push_back(dockerContainer("a", "web", "running"));
    one.error = "permission denied";
    panel.setDocker(one);
    ASSERT_NE(findPart<AgentNotice>(panel, "dockerErrorNotice"), nullptr);
    EXPECT_EQ(findPart<AgentNotice>(panel, "dockerErrorNotice")->textLabel()->text(),
              "permission denied");
    EXPECT_FALSE(part<QLabel>(panel, "noContainers")->isVisibleTo(&panel));
    EXPECT_EQ(part<QLabel>(panel, "containersSummary")->text(), "1 of 1 running");
    EXPECT_EQ(groupCards(panel).size(), 1u);
}

TEST_F(DockerPanelTest, CardsShowTheirGroupsAndOpenMembersByDefault) {
    DockerPanel& panel = show(dockerFixture("docker-groups-mixed.json"));
    EXPECT_EQ(part<QLabel>(panel, "containersSummary")->text(), "6 of 10 running");
    const std::vector<DockerGroupCard*> cards = groupCards(panel);
    ASSERT_EQ(cards.size(), 5u);
    // The last flag of a header is whether the group is open. The stopped group's header gives a
    // bare count, since "0 of 3 running" would say nothing more, and its row list is empty because
    // a closed card holds no rows.
    const struct {
        DockerGroupHeaderLook header;
        QStringList rows;
    } expected[] = {
        {{"square.stack.3d.up", "Api", true, "", "1 of 1 running", true}, {"api"}},
        {{"square.stack.3d.up", "web", true, "1 need attention", "3 of 3 running", true},
         {"web-1", "Zeta", "web-2"}},
        {{"shippingbox", "Standalone", false, "1 need attention", "1 of 2 running", true},
         {"cron", "proxy"}},
        {{"square.stack.3d.up", "\u00fcnicode", true, "", "1 of 1 running", true}, {"worker"}},
        {{"stop.circle", "Stopped", false, "", "3", false}, {}},
    };
    for (std::size_t i = 0; i < cards.size(); ++i) {
        SCOPED_TRACE(expected[i].header.name.toStdString());
        EXPECT_EQ(cards[i]->header()->look(), expected[i].header);
        EXPECT_EQ(rowNames(*cards[i]), expected[i].rows);
    }
    // A closed card is exactly as tall as its header, so rows leave no gap behind. The web card
    // has three rows against one in Api and must be taller.
    EXPECT_EQ(cards[4]->sizeHint().height(), cards[4]->header()->sizeHint().height());
    EXPECT_GT(cards[1]->sizeHint().height(), cards[0]->sizeHint().height());
}

TEST_F(DockerPanelTest, AHeaderClickStoresTheOppositeAndHoldsWhenTroubleReturns) {
    fernhold::Docker docker = dockerFixture("docker-groups-mixed.json");
    DockerPanel& panel = show(docker);
    DockerGroupCard* web = groupCard(panel, "project:web");
    ASSERT_NE(web, nullptr);
    // Open by default, so the click below has to store false. Were it closed, the same click would
    // store true and the rest of the test would prove nothing.
    ASSERT_TRUE(web->isExpanded());

    web->header()->click();
    // The choice is kept under the server's key, a "|" and the group's id, the form that
    // isExpanded looks up.
    const std::map<QString, bool> stored = {
        {"6F1C2B9E-1111-4222-8333-444455556666:42|project:web", false}};
    EXPECT_EQ(world.agents.dockerGroups(), stored);
    EXPECT_FALSE(web->isExpanded());
    // Closing takes the rows out of the card, so a search for one of its containers finds nothing.
    EXPECT_TRUE(web->rows().empty());
    EXPECT_EQ(containerRow(panel, "c01"), nullptr);

    // The trouble clears (still open by default on a small server) and returns: closed both times.
    docker.containers[1].health = "healthy";
    panel.setDocker(docker);
    EXPECT_FALSE(groupCard(panel, "project:web")->isExpanded());
    docker.containers[1].health = "unhealthy";
    panel.setDocker(docker);
    EXPECT_FALSE(groupCard(panel, "project:web")->isExpanded());
    // A closed group still reports its trouble in the header, so closing it does not hide that
    // something is wrong.
    EXPECT_EQ(groupCard(panel, "project:web")->header()->look().attention, "1 need attention");

    // Clicking again stores true; the stopped group opens on a click of its own.
    groupCard(panel, "project:web")->header()->click();
    // This group starts closed, so the click stores true, the opposite of what was shown.
    groupCard(panel, "stopped")->header()->click();
    EXPECT_TRUE(groupCard(panel, "project:web")->isExpanded());
    EXPECT_EQ(rowNames(*groupCard(panel, "stopped")), (QStringList{"backup", "init", "old-web"}));
    // Two entries, one per group clicked: the second click on web replaced its stored false
    // instead of adding to it.
    EXPECT_EQ(world.agents.dockerGroups().size(), 2u);
}

TEST_F(DockerPanelTest, TwoServersKeepSeparateGroupStates) {
    const fernhold::Docker docker = dockerFixture("docker-groups-mixed.json");
    // Both panels show the same reading through the same model, so the server part of the key is
    // all that separates their choices.
    DockerPanel& first = show(docker, 42);
    DockerPanel& second = show(docker, 43);
    groupCard(first, "project:Api")->header()->click();
    EXPECT_FALSE(groupCard(first, "project:Api")->isExpanded());
    // Still open by default: nothing was stored for server 43 here, and the choice made for 42
    // must not reach it.
    EXPECT_TRUE(groupCard(second, "project:Api")->isExpanded());
    groupCard(second, "stopped")->header()->click();
    EXPECT_FALSE(groupCard(first, "stopped")->isExpanded());
    EXPECT_TRUE(groupCard(second, "stopped")->isExpanded());
    EXPECT_EQ(
        world.agents.dockerGroups(),
        (std::map<QString, bool>{{"6F1C2B9E-1111-4222-8333-444455556666:42|project:Api", false},
                                 {"6F1C2B9E-1111-4222-8333-444455556666:43|stopped", true}}));
}

TEST_F(DockerPanelTest, ANewReadingUpdatesRowsAndCardsInPlace) {
    fernhold::Docker docker = dockerFixture("docker-groups-mixed.json");
    DockerPanel& panel = show(docker);
    // These pointers are kept to compare identity after the update: a row or card that was thrown
    // away and built again would be a different object, even with the same texts.
    RowButton* web2 = containerRow(panel, "c01");
    DockerGroupCard* webCard = groupCard(panel, "project:web");
    DockerGroupCard* standalone = groupCard(panel, "project:");
    ASSERT_NE(web2, nullptr);
    EXPECT_EQ(web2->findChild<ContainerRow*>()->shown().memory, "100 MB");

    // 209715200 / 1048576 = 200, which the row shows as "200 MB". The index must be used before
    // the erase and the append below change the list.
    docker.containers[0].memory = 209715200;                 // web-2 grows
    docker.containers.erase(docker.containers.begin() + 2);  // api goes, and its project
    // Replaces the running container that was erased, so the summary stays at "6 of 10 running"
    // although the members changed.
    docker.containers.push_back(dockerContainer("c11", "aaa", "running", "web"));
    panel.setDocker(docker);

    EXPECT_EQ(containerRow(panel, "c01"), web2);
    EXPECT_EQ(web2->findChild<ContainerRow*>()->shown().memory, "200 MB");
    EXPECT_EQ(groupCard(panel, "project:web"), webCard);
    EXPECT_EQ(groupCard(panel, "project:"), standalone);
    // Api was the project's one container, so its card has to go along with it.
    EXPECT_EQ(groupCard(panel, "project:Api"), nullptr);
    EXPECT_EQ(containerRow(panel, "c03"), nullptr);
    // The newcomer is slotted in by the sorting rules, not appended: web-1 is troubled and comes
    // first, "Zeta" has an upper case Z, then "aaa" sorts before "web-2".
    EXPECT_EQ(rowNames(*webCard), (QStringList{"web-1", "Zeta", "aaa", "web-2"}));
    EXPECT_EQ(groupCards(panel).front(), webCard);
    EXPECT_EQ(part<QLabel>(panel, "containersSummary")->text(), "6 of 10 running");
}

TEST_F(DockerPanelTest, TheSameReadingLaterIsJudgedWithTheNewTime) {
    // cron exited with code 1 23 h ago; the volumes were measured 2 h ago.
    fernhold::Docker docker = dockerFixture("docker-groups-mixed.json");
    const fernhold::Docker volumes = dockerFixture("docker-volumes-and-disk.json");
    // The two fixtures are joined so that one panel has both a crash close to the day's limit and
    // a volume age to show.
    docker.volumes = volumes.volumes;
    docker.volumesTime = volumes.volumesTime;
    DockerPanel& panel = show(docker);
    ASSERT_NE(containerRow(panel, "c04"), nullptr);
    EXPECT_EQ(groupCard(panel, "project:")->header()->look().attention, "1 need attention");
    EXPECT_EQ(part<QLabel>(panel, "dockerVolumesAge")->text(), "measured 2 h ago");

    // The next poll brings the same section two hours later: cron is a day past its exit now.
    world.clock->advance(2h);
    panel.setDocker(docker);
    EXPECT_EQ(groupCard(panel, "project:")->header()->look().attention, "");
    // cron moves from the standalone group to the stopped one, whose count rises from 3 to 4. The
    // standalone card remains because proxy is still in it.
    EXPECT_EQ(rowNames(*groupCard(panel, "project:")), QStringList{"proxy"});
    EXPECT_EQ(groupCard(panel, "stopped")->header()->look().counts, "4");
    EXPECT_EQ(part<QLabel>(panel, "dockerVolumesAge")->text(), "measured 4 h ago");
}

TEST_F(DockerPanelTest, ARowClickOpensItsContainerByName) {
    DockerPanel& panel = show(dockerFixture("docker-groups-mixed.json"));
    RowButton* row = containerRow(panel, "c04");
    ASSERT_NE(row, nullptr);
    // The row is found by the container's id, but the callback is given its name.
    row->click();
    EXPECT_EQ(opened, QStringList{"cron"});
}

TEST_F(DockerPanelTest, DiskUsageAndVolumesBlocks) {
    fernhold::Docker docker = dockerFixture("docker-volumes-and-disk.json");
    DockerPanel& panel = show(docker);
    EXPECT_TRUE(part(panel, "dockerDiskUsage")->isVisibleTo(&panel));
    // Must match the text that diskSizes gives for the same fixture.
    EXPECT_EQ(part<QLabel>(panel, "dockerDiskSizes")->text(), "2.5 GB \u00B7 1.1 GB reclaimable");
    ASSERT_EQ(part<DockerDiskCard>(panel, "dockerDiskCard")->rows().size(), 4u);
    EXPECT_EQ(part<DockerDiskCard>(panel, "dockerDiskCard")->rows()[0].size, "None");
    EXPECT_TRUE(part(panel, "dockerVolumes")->isVisibleTo(&panel));
    EXPECT_EQ(part<QLabel>(panel, "dockerVolumesAge")->text(), "measured 2 h ago");
    ASSERT_EQ(part<DockerVolumeCard>(panel, "dockerVolumeCard")->rows().size(), 5u);
    EXPECT_EQ(part<DockerVolumeCard>(panel, "dockerVolumeCard")->rows()[0].name, "pgdata");
    // Who uses a volume reads on its line.
    const auto& volumeRows = part<DockerVolumeCard>(panel, "dockerVolumeCard")->rows();
    // Looked up by name because the rows are sorted by size: the reading's first volume is not the
    // first row, which is pgdata.
    const auto used = std::find_if(volumeRows.begin(), volumeRows.end(), [&](const auto& row) {
        return row.name == QString::fromStdString(docker.volumes[0].name);
    });
    // Stops the test here, as the end iterator must not be dereferenced below.
    ASSERT_NE(used, volumeRows.end());
    EXPECT_EQ(used->users, "Used by web");

    // Both parts are optional. Without a measuring time the volumes stay and lose just their age
    // text; without disk usage that whole block is hidden.
    docker.volumesTime.reset();
    docker.disk.reset();
    panel.setDocker(docker);
    EXPECT_EQ(part<QLabel>(panel, "dockerVolumesAge")->text(), "");
    EXPECT_FALSE(part(panel, "dockerDiskUsage")->isVisibleTo(&panel));
    // Clearing the list hides the volumes block, which shows that its visibility follows the list
    // and not the missing time.
    docker.volumes.clear();
    panel.setDocker(docker);
    EXPECT_FALSE(part(panel, "dockerVolumes")->isVisibleTo(&panel));
}

/// Whether `heard` holds each of `drawn` in order, each after the one before.
bool dockerHeardInOrder(const QString& heard, const QStringList& drawn) {
    qsizetype from = 0;
    for (const QString& shown : drawn) {
        // A missing value's mark is heard in words.
        const QString text = access::heardValue(shown);
        from = heard.indexOf(text, from);
        if (from < 0) {
            return false;
        }
        from += text.size();
    }
    return true;
}

// The disk-usage and volume cards paint their lines: each card is one line of text to a screen
// reader holding every text it draws, in the order drawn, heard as the tab opens.
TEST_F(DockerPanelTest, TheDiskUsageAndVolumeCardsAreHeardWithEveryTextTheyDrawInOrder) {
    fernhold::Docker docker = dockerFixture("docker-volumes-and-disk.json");
    DockerPanel& panel = show(docker);
    // The panel has to settle before it is read, because the drawn texts and the spoken line are
    // compared with each other below.
    ASSERT_TRUE(waitUntilSettled(panel));
    auto* disk = part<DockerDiskCard>(panel, "dockerDiskCard");
    auto* volumes = part<DockerVolumeCard>(panel, "dockerVolumeCard");
    const QString diskLine = QString::fromUtf8(
        "Images, None. Volumes, 100 MB reclaimable, 500 MB. Build cache, 1.0 GB reclaimable, "
        "2.0 GB. Container layers, 1 MB.");
    for (QWidget* card : {static_cast<QWidget*>(disk), static_cast<QWidget*>(volumes)}) {
        SCOPED_TRACE(card->objectName().toStdString());
        const Heard line = heard(card);
        EXPECT_EQ(line.role, "text");
        // The card must have no accessible children, or a screen reader could read its texts a
        // second time, piece by piece.
        EXPECT_EQ(QAccessible::queryAccessibleInterface(card)->childCount(), 0);
        const QStringList drawn = drawnTextList(*card);
        // An empty list would pass the order check without comparing anything.
        ASSERT_FALSE(drawn.isEmpty());
        EXPECT_TRUE(dockerHeardInOrder(line.name, drawn))
            << line.name.toStdString() << " against " << drawn.join(" | ").toStdString();
    }
    // A row with nothing reclaimable leaves that piece out instead of leaving an empty place
    // between commas: "Images, None." and "Container layers, 1 MB."
    EXPECT_EQ(heard(disk).name, diskLine);
    // A volume's whole line: its name, its size, who uses it.
    EXPECT_TRUE(heard(volumes).name.startsWith("pgdata, 1 KB, Used by db. "))
        << heard(volumes).name.toStdString();
    EXPECT_TRUE(heard(volumes).name.contains("orphan, 1 KB, Not used by any container."))
        << heard(volumes).name.toStdString();

    // As the tab opens: each card after its caption and sizes, each once.
    const QStringList opening = heardOpening(&panel);
    // indexOf gives -1 when the text is missing, and the next comparison would then look for
    // position 0, so the position is checked first.
    const qsizetype sizes = opening.indexOf(QString::fromUtf8("2.5 GB \u00B7 1.1 GB reclaimable"));
    EXPECT_GE(sizes, 0) << opening.join('\n').toStdString();
    EXPECT_EQ(opening.indexOf(diskLine), sizes + 1) << opening.join('\n').toStdString();
    EXPECT_EQ(opening.count(heard(volumes).name), 1) << opening.join('\n').toStdString();

    // A new reading is heard as it is drawn.
    docker.disk->images = 3000000000;
    // The second volume in the reading is pgdata, although it is drawn as the first row.
    docker.volumes.erase(docker.volumes.begin() + 1);
    panel.setDocker(docker);
    ASSERT_TRUE(waitUntilSettled(panel));
    EXPECT_TRUE(heard(disk).name.startsWith("Images, 2.8 GB. ")) << heard(disk).name.toStdString();
    EXPECT_FALSE(heard(volumes).name.contains("pgdata")) << heard(volumes).name.toStdString();
    EXPECT_TRUE(dockerHeardInOrder(heard(volumes).name, drawnTextList(*volumes)));
}

// Each container is a copy of an earlier one with a few fields changed, so the order of the copies
// matters: crashed inherits memory and CPU readings from running, and stopped inherits the finish
// time from crashed.
TEST(ContainerRowTest, TextsAndColoursOfRunningUnhealthyCrashedAndStoppedContainers) {
    Container running = dockerContainer("a", "web", "running");
    running.image = "registry.example:5000/team/web:2.1";
    running.health = "healthy";
    // 90 minutes read as "Up 1 h": the uptime is cut to whole hours, not rounded.
    running.startedAt = dockerNow - 90min;
    // 104857600 / 1048576 = 100, shown as "100 MB".
    running.memory = 104857600;
    running.cpu = 1.5;
    Container starting = running;
    starting.health = "starting";
    starting.cpu.reset();
    starting.memory.reset();
    Container sick = running;
    sick.health = "unhealthy";
    Container crashed = running;
    crashed.state = "exited";
    crashed.exitCode = 1;
    crashed.finishedAt = dockerNow - 5min;
    crashed.health.reset();
    Container stopped = crashed;
    stopped.exitCode = 0;

    // A healthy container has no badge. "starting" gets one without changing the green status,
    // while "unhealthy" turns the dot and the status line red.
    const struct {
        const char* name;
        Container container;
        ContainerRowLook look;
    } cases[] = {
        {"running",
         running,
         {ThemeColor::green, "web", std::nullopt, "web:2.1 \u00B7 Up 1 h", ThemeColor::secondary,
          true, "100 MB", "1.5% CPU"}},
        {"starting, no readings",
         starting,
         {ThemeColor::green, "web", "starting", "web:2.1 \u00B7 Up 1 h", ThemeColor::secondary,
          true, "", std::nullopt}},
        {"unhealthy",
         sick,
         {ThemeColor::red, "web", "unhealthy", "web:2.1 \u00B7 Unhealthy", ThemeColor::red, true,
          "100 MB", "1.5% CPU"}},
        // Readings left over from the run are not shown.
        {"crashed",
         crashed,
         {ThemeColor::red, "web", std::nullopt, "web:2.1 \u00B7 Exited with code 1 5 min ago",
          ThemeColor::red, false, "", std::nullopt}},
        {"stopped",
         stopped,
         {ThemeColor::off, "web", std::nullopt, "web:2.1 \u00B7 Stopped 5 min ago",
          ThemeColor::secondary, false, "", std::nullopt}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The computed look and the look the widget holds are compared with the same expectation,
        // so a row that altered or dropped a field would fail here.
        EXPECT_EQ(containerjudging::rowLook(c.container, dockerNow), c.look);
        ContainerRow row(c.container, dockerNow);
        EXPECT_EQ(row.shown(), c.look);
        // Both sides are turned into yes or no: a badge widget must exist exactly when the look
        // has a badge text.
        EXPECT_EQ(findPart<HealthBadge>(row, "containerBadge") != nullptr,
                  c.look.badge.has_value());
        if (findPart<HealthBadge>(row, "containerBadge") != nullptr) {
            // The look keeps the health word as it was reported; capitals are added where the
            // badge draws it.
            EXPECT_EQ(drawnTextList(*findPart<HealthBadge>(row, "containerBadge")),
                      QStringList{containerjudging::capitalizedWords(*c.look.badge)});
        }
    }

    // The badge comes and goes with the health.
    ContainerRow row(running, dockerNow);
    // One row object is taken from healthy to unhealthy and back, so the badge must be created and
    // removed on a live row and not just at construction.
    row.setContainer(sick, dockerNow);
    ASSERT_NE(findPart<HealthBadge>(row, "containerBadge"), nullptr);
    EXPECT_EQ(drawnTextList(*findPart<HealthBadge>(row, "containerBadge")),
              QStringList{"Unhealthy"});
    row.setContainer(running, dockerNow);
    EXPECT_EQ(findPart<HealthBadge>(row, "containerBadge"), nullptr);
}

TEST_F(DockerPanelTest, GrabsInLightAndDark) {
    // Disk usage and volumes are added to the mixed groups so that one picture holds all the
    // blocks of the tab.
    fernhold::Docker docker = dockerFixture("docker-groups-mixed.json");
    const fernhold::Docker volumes = dockerFixture("docker-volumes-and-disk.json");
    docker.volumes = volumes.volumes;
    docker.volumesTime = volumes.volumesTime;
    docker.disk = volumes.disk;
    // A name too long for the row together with a badge puts the most pressure on the row's width.
    docker.containers[0].name = "a-very-long-container-name-that-will-not-fit-into-the-row-1";
    docker.containers[0].health = "starting";
    DockerPanel& panel = show(docker);
    // The stopped group starts closed and Api starts open, so the two clicks swap them and the
    // picture shows open and closed cards in states the user chose.
    groupCard(panel, "stopped")->header()->click();
    groupCard(panel, "project:Api")->header()->click();

    std::vector<QImage> grabs;
    inLightAndDark([&](Appearance appearance) {
        // The clicks changed how tall the content is since show() sized the panel, so the height
        // is taken again before the grab.
        panel.resize(390, panel.sizeHint().height());
        QImage image = panel.grab().toImage();
        ASSERT_FALSE(image.isNull());
        grabs.push_back(image);
        keepGrab(image, QStringLiteral("docker"), appearance);
    });
    // An ASSERT inside the lambda leaves just the lambda, so this count is what stops the test if
    // a grab came out empty.
    ASSERT_EQ(grabs.size(), 2u);
    // Equal pictures would mean that the change of appearance never reached the panel.
    EXPECT_NE(grabs[0], grabs[1]);
}

/// The texts drawn in a status colour (a container's status line in orange or red, the red
/// health badge, a group's orange "need attention") read at 4.5:1 where they are drawn, on the
/// card and on a pressed row, in light and dark, each in a shade of its colour.
TEST_F(DockerPanelTest, StatusColouredTextsReadOnTheirCards) {
    // Two troubled containers in one project give a single card that has the orange status line,
    // the red one, the badge and the orange header text.
    fernhold::Docker docker;
    docker.containers.push_back(dockerContainer("a", "loop", "restarting", "web"));
    fernhold::Docker::Container sick = dockerContainer("b", "sick", "running", "web");
    sick.health = "unhealthy";
    docker.containers.push_back(sick);
    DockerPanel& panel = show(docker);
    DockerGroupCard* card = groupCard(panel, "project:web");
    ASSERT_NE(card, nullptr);
    struct Case {
        // "loop" and "sick" match container names and select that row; "badge" selects the badge
        // inside the sick row; "header" matches no row.
        const char* name;
        QString text;
        ThemeColor colour;
    };
    const Case cases[] = {
        {"loop", QStringLiteral("Restarted"), ThemeColor::orange},
        {"sick", QStringLiteral("Unhealthy"), ThemeColor::red},
        {"badge", QStringLiteral("Unhealthy"), ThemeColor::red},
        {"header", QStringLiteral("need attention"), ThemeColor::orange},
    };
    inLightAndDark([&](Appearance appearance) {
        // Taken inside the callback, because the palette differs between light and dark.
        const QColor surface = Theme::surfaceOf(QApplication::palette(), ThemeColor::panel);
        keepGrab(drawnOver(panel, surface), QStringLiteral("status-text-docker"), appearance);
        for (const Case& c : cases) {
            for (const bool pressed : {false, true}) {
                SCOPED_TRACE(appearanceName(appearance).toStdString() + " " + c.name +
                             (pressed ? " pressed" : ""));
                // The header is the default painter and is replaced once a row matches the case.
                // pressedRow stays null for the header, which marks it as having no pressed state.
                QWidget* painter = card->header();
                RowButton* pressedRow = nullptr;
                for (RowButton* row : card->rows()) {
                    ContainerRow* container = row->findChild<ContainerRow*>();
                    if (container->shown().name == QLatin1String(c.name)) {
                        painter = container;
                        pressedRow = row;
                    } else if (std::string(c.name) == "badge" &&
                               container->shown().name == QLatin1String("sick")) {
                        painter = container->findChild<HealthBadge*>();
                        pressedRow = row;
                    }
                }
                ASSERT_NE(painter, nullptr);
                // The header would be measured twice in the same state, so its pressed round is
                // skipped.
                if (pressed && pressedRow == nullptr) {
                    continue;
                }
                if (pressedRow != nullptr) {
                    pressedRow->setDown(pressed);
                }
                // Read while the row is held down, since pressing changes the surface behind the
                // text. The row is released before the ASSERT below, which could otherwise leave
                // the test with it still pressed.
                const auto read = readText(panel, *painter, c.text, surface);
                if (pressedRow != nullptr) {
                    pressedRow->setDown(false);
                }
                ASSERT_TRUE(read.has_value());
                EXPECT_GE(read->contrast, 4.5) << read->ink.name().toStdString() << " on "
                                               << read->surface.name().toStdString();
                // Contrast alone would also be met by plain black or white text, so the ink must
                // still be recognisable as the status colour.
                EXPECT_TRUE(isShadeOf(read->ink, c.colour)) << read->ink.name().toStdString();
            }
        }
    });
}

}  // namespace
}  // namespace corvane::testing
