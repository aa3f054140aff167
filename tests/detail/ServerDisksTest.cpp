// The disk card of a server's Details tab: the matching of the agent's file systems to the local
// disk and the volumes, the rows and their figures, colours and dividers, and the card over a
// real page state following polls and agent readings in place.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QLayout>

#include <algorithm>
#include <chrono>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "corvane/agentui/UsageBar.h"
#include "corvane/core/AgentStore.h"
#include "corvane/detail/FactLine.h"
#include "corvane/detail/ServerDisks.h"
#include "corvane/detail/ServerDisksCard.h"
#include "corvane/detail/ServerPageState.h"
#include "corvane/kit/Surface.h"
#include "corvane/kit/ThemedLabel.h"
#include "support/ui/Parts.h"
#include "support/ui/ServerPageFixture.h"
#include "support/ui/Settle.h"

namespace corvane::testing {
namespace {

using serverdisks::Disk;
using serverdisks::Row;

// Typed as 64 bits so that the products below are worked out in that width; a few GiB already
// exceed a 32-bit integer.
constexpr std::int64_t disksGiB = 1LL << 30;

// Sizes are given in GiB. The total is made 7 GiB larger than used plus available on purpose: with
// 12 and 26 a row must say "of 38 GB", and "of 45 GB" would reveal that it used the total.
Disk disksReading(std::string mount, std::string device, std::int64_t usedGiB,
                  std::int64_t availableGiB, bool readOnly = false, std::string fs = "ext4") {
    Disk disk;
    disk.mount = std::move(mount);
    disk.device = std::move(device);
    disk.fs = std::move(fs);
    disk.used = usedGiB * disksGiB;
    disk.available = availableGiB * disksGiB;
    disk.total = disk.used + disk.available + 7 * disksGiB;  // reserved blocks: never shown
    disk.readOnly = readOnly;
    return disk;
}

// A volume without a server is detached. The default size of 10 is what the "10 GB" in the
// expected rows comes from.
fernhold::Volume disksVolume(std::int64_t id, std::string name, std::optional<std::int64_t> server,
                             double size = 10, std::optional<std::string> format = std::nullopt) {
    fernhold::Volume volume;
    volume.id = id;
    volume.name = std::move(name);
    volume.server = server;
    volume.size = size;
    volume.format = std::move(format);
    return volume;
}

// The two sizes differ so that a row shows which one was used: the primary disk's 40 comes first,
// and the type's 80 steps in when the primary size is 0.
fernhold::Server disksServer(double primary = 40, double typeDisk = 80) {
    fernhold::Server server = cannedServer(42, "web");
    server.primaryDiskSize = primary;
    server.serverType.disk = typeDisk;
    return server;
}

/// One row as "key|name|meta|figure|divider", the figure as the row shows it.
std::string disksShape(const Row& row) {
    // A reading wins over a plain size, and a row with neither would leave the figure empty.
    // Formatting goes through the same functions that the expected texts are meant to pin down.
    const QString figure = row.usage  ? serverdisks::usageText(*row.usage)
                           : row.size ? serverdisks::sizeText(*row.size)
                                      : QString();
    return (row.key + u'|' + row.name + u'|' + row.meta + u'|' + figure + u'|' +
            (row.divider ? QStringLiteral("line") : QStringLiteral("-")))
        .toStdString();
}

// Turns the rows into strings so that a failed comparison prints them readably and shows order,
// keys and dividers at once.
std::vector<std::string> disksShapes(const std::vector<Row>& rows) {
    std::vector<std::string> shapes;
    for (const Row& row : rows) {
        shapes.push_back(disksShape(row));
    }
    return shapes;
}

TEST(ServerDisksTest, RowsOfLocalDiskVolumesAndOtherFileSystems) {
    struct Case {
        const char* name;
        fernhold::Server server;
        std::vector<fernhold::Volume> volumes;
        std::vector<Disk> disks;
        // The expected rows in the form disksShape() gives. Each has a divider except the last, so
        // adding a row also changes the one before it.
        std::vector<std::string> rows;
    };
    // Servers are told apart by id 42. The detached volume and the one on server 43 get no row;
    // the other two keep the order of this list. The size 50.9 is cut to "50 GB".
    const std::vector<fernhold::Volume> volumes{
        disksVolume(5, "backup", std::nullopt),  // detached
        disksVolume(9, "data", 42, 50.9, "ext4"),
        disksVolume(6, "elsewhere", 43),
        disksVolume(77, "logs", 42, 10),
    };
    // The root's device is claimed by the local disk, so a second mount of it is left out. Mounts
    // of an unclaimed device are each listed, the second with "#2" in its key to keep keys
    // distinct. Volumes keep their list order even when their mounts come in another. A volume
    // whose mount does not name it shows its size, and the mount gets its own row. Zero bytes used
    // read as "1 KB".
    for (const Case& c : {
             Case{"no agent, no volume",
                  disksServer(),
                  {},
                  {},
                  {"local|Local disk|Included with CX22|40 GB|-"}},
             Case{"primary disk size 0",
                  disksServer(0, 80),
                  {},
                  {},
                  {"local|Local disk|Included with CX22|80 GB|-"}},
             Case{"no agent, volumes",
                  disksServer(),
                  volumes,
                  {},
                  {"local|Local disk|Included with CX22|40 GB|line",
                   "volume:9|data|Volume · ext4|50 GB|line", "volume:77|logs|Volume|10 GB|-"}},
             Case{"root claimed, its second mount hidden",
                  disksServer(),
                  {},
                  {disksReading("/boot/efi", "sda15", 0, 1, false, "vfat"),
                   disksReading("/", "sda1", 12, 26), disksReading("/etc/hosts", "sda1", 12, 26),
                   disksReading("/srv", "sdb", 1, 1)},
                  {"local|Local disk|Included with CX22|12 GB of 38 GB|line",
                   "device:sda15|/boot/efi|vfat · sda15|1 KB of 1.0 GB|line",
                   "device:sdb|/srv|ext4 · sdb|1.0 GB of 2.0 GB|-"}},
             Case{"volumes 77 and 771, the mount of 771 first",
                  disksServer(),
                  {disksVolume(77, "logs", 42), disksVolume(771, "media", 42)},
                  {disksReading("/", "sda1", 1, 1), disksReading("/mnt/HC_Volume_771", "sdc", 3, 1),
                   disksReading("/mnt/HC_Volume_77", "sdb", 2, 2)},
                  {"local|Local disk|Included with CX22|1.0 GB of 2.0 GB|line",
                   "volume:77|logs|Volume|2.0 GB of 4.0 GB|line",
                   "volume:771|media|Volume|3.0 GB of 4.0 GB|-"}},
             Case{"two mounts of one device beside the root",
                  disksServer(),
                  {},
                  {disksReading("/", "sda1", 1, 1),
                   disksReading("/home", "sdb", 1, 3, false, "btrfs"),
                   disksReading("/var", "sdb", 1, 3, false, "btrfs")},
                  {"local|Local disk|Included with CX22|1.0 GB of 2.0 GB|line",
                   "device:sdb|/home|btrfs · sdb|1.0 GB of 4.0 GB|line",
                   "device:sdb#2|/var|btrfs · sdb|1.0 GB of 4.0 GB|-"}},
             Case{"a volume mounted elsewhere",
                  disksServer(),
                  {disksVolume(77, "logs", 42)},
                  {disksReading("/var/log", "sdb", 2, 2)},
                  {"local|Local disk|Included with CX22|40 GB|line",
                   "volume:77|logs|Volume|10 GB|line",
                   "device:sdb|/var/log|ext4 · sdb|2.0 GB of 4.0 GB|-"}},
         }) {
        EXPECT_EQ(disksShapes(serverdisks::plan(c.server, c.volumes, c.disks)), c.rows) << c.name;
    }
}

// The number after the prefix is compared as a whole: for 77, a further digit as in 771 rules the
// mount out, while "-old" or "/data" after it does not.
TEST(ServerDisksTest, AVolumeTakesOnlyAMountThatNamesItsWholeId) {
    struct Case {
        const char* mount;
        std::int64_t volume;
        bool names;
    };
    // In the path that holds both 771 and 77, the first occurrence fails and the search has to go
    // on to the second. The prefix is matched with its exact capitals, and a prefix without a
    // number names no volume.
    for (const Case& c : {
             Case{"/mnt/HC_Volume_77", 77, true},
             Case{"/mnt/HC_Volume_771", 77, false},
             Case{"/mnt/HC_Volume_771", 771, true},
             Case{"/mnt/HC_Volume_77-old", 77, true},
             Case{"/mnt/HC_Volume_77/data", 77, true},
             Case{"/mnt/HC_Volume_771/HC_Volume_77", 77, true},
             Case{"/mnt/HC_Volume_7", 77, false},
             Case{"/mnt/hc_volume_77", 77, false},
             Case{"/srv/HC_Volume_", 77, false},
         }) {
        EXPECT_EQ(serverdisks::mountNamesVolume(c.mount, c.volume), c.names)
            << c.mount << " / " << c.volume;
    }
}

// The bar turns orange at 0.85 and red at 0.95, while the text turns orange at 0.9 and stays so. A
// read-only disk gets a red bar at any fill but leaves the text colour alone, so the two colours
// have to be worked out separately.
TEST(ServerDisksTest, BarAndTextColoursByFillAndReadOnly) {
    struct Case {
        const char* name;
        std::int64_t used;
        std::int64_t available;
        bool readOnly;
        double fill;
        ThemeColor bar;
        ThemeColor text;
    };
    // The fill is used divided by used plus available: 849 of 1000 is just below the first limit
    // and 85 of 100 is exactly on it. With both at zero the fill is 0, with no division by zero.
    for (const Case& c : {
             Case{"low", 10, 90, false, 0.10, ThemeColor::green, ThemeColor::text},
             Case{"0.849", 849, 151, false, 0.849, ThemeColor::green, ThemeColor::text},
             Case{"0.85", 85, 15, false, 0.85, ThemeColor::orange, ThemeColor::text},
             Case{"0.9", 90, 10, false, 0.9, ThemeColor::orange, ThemeColor::orange},
             Case{"0.95", 95, 5, false, 0.95, ThemeColor::red, ThemeColor::orange},
             Case{"read-only, low", 10, 90, true, 0.10, ThemeColor::red, ThemeColor::text},
             Case{"zero totals", 0, 0, false, 0, ThemeColor::green, ThemeColor::text},
             Case{"zero totals, read-only", 0, 0, true, 0, ThemeColor::red, ThemeColor::text},
             // A confused agent's figures whose sum leaves the range: full, not wrapped to empty.
             Case{"beyond the range", std::numeric_limits<std::int64_t>::max(), 10, false, 1.0,
                  ThemeColor::red, ThemeColor::orange},
         }) {
        // The total is left alone, since neither the fill nor the colours are expected to depend
        // on it.
        Disk disk;
        disk.used = c.used;
        disk.available = c.available;
        disk.readOnly = c.readOnly;
        // Allows for the last few bits of a floating-point division, which an exact comparison
        // would not.
        EXPECT_DOUBLE_EQ(serverdisks::fill(disk), c.fill) << c.name;
        EXPECT_EQ(serverdisks::barColor(disk), c.bar) << c.name;
        EXPECT_EQ(serverdisks::usageColor(disk), c.text) << c.name;
    }
}

// ---- The card over a page's state ----

/// The rows a disk card shows, in their order.
std::vector<DiskRow*> disksRowsOf(const ServerDisksCard& card) {
    std::vector<DiskRow*> rows;
    for (int i = 0; i < card.layout()->count(); ++i) {
        if (auto* row = qobject_cast<DiskRow*>(card.layout()->itemAt(i)->widget())) {
            rows.push_back(row);
        }
    }
    return rows;
}

// Builds the card over a real page state, so a change made in the world travels through the store
// or the poller to the state and on to the rows. The members are declared in order of dependence:
// the card is destroyed first, then the state it refers to, then the world.
class ServerDisksCardTest : public ::testing::Test {
protected:
    // Meant to be called once per test. A second call would destroy the state while the first card
    // still refers to it, because the state is replaced before the card.
    ServerDisksCard& make() {
        state = std::make_unique<ServerPageState>(world.model, world.actions, world.project,
                                                  world.server, MetricRange::hour);
        card = std::make_unique<ServerDisksCard>(*state);
        card->setFixedWidth(358);
        // The card is shown so that changes arrive at a visible widget, as they do on an open
        // page.
        card->show();
        return *card;
    }
    // Replaces the agent's whole snapshot, so a disk left out of the list counts as gone. An empty
    // list is still a reading, one that reports no disks.
    void reading(std::vector<Disk> disks) {
        fernhold::AgentSnapshot snapshot;
        snapshot.disks = std::move(disks);
        AgentState agent;
        agent.snapshot = std::move(snapshot);
        world.agents.setStates(
            {{AgentStore::serverKey(world.project.id, ServerPageWorld::serverID), agent}});
    }
    /// The volumes come with a poll that reads the resource lists again.
    void volumes(std::vector<fernhold::Volume> list) {
        // The order matters: the new list must be in place and the clock moved on before the poll,
        // or the poll would bring the old volumes.
        world.client->setVolumes(std::move(list));
        world.clock->advance(std::chrono::minutes(5));
        world.poll();
    }
    // Lists the names in layout order, so the comparisons cover the order of the rows as well as
    // their number.
    QStringList names() const {
        QStringList shown;
        for (DiskRow* row : disksRowsOf(*card)) {
            shown << part<FactLine>(*row, "diskName")->text();
        }
        return shown;
    }

    ServerPageWorld world;
    std::unique_ptr<ServerPageState> state;
    std::unique_ptr<ServerDisksCard> card;
};

TEST_F(ServerDisksCardTest, RowsFollowPollsAndReadingsInPlace) {
    const std::int64_t id = ServerPageWorld::serverID;
    fernhold::Server server = world.server;
    // The primary size is set before the card is made, so the first row has "40 GB" to show
    // without any agent.
    server.primaryDiskSize = 40;
    world.update(server);
    ServerDisksCard& disks = make();
    ASSERT_EQ(names(), (QStringList{"Local disk"}));
    // Kept for the whole test. Later comparisons with this pointer show that the row was updated
    // and not replaced by a new one with the same text.
    DiskRow* local = disksRowsOf(disks).front();
    EXPECT_EQ(part<QLabel>(*local, "diskMeta")->text(), "Included with CX22");
    EXPECT_EQ(part<QLabel>(*local, "diskFigure")->text(), "40 GB");
    // A bar needs a reading; a size alone gives no fill to draw, so the bar stays hidden until the
    // agent reports.
    EXPECT_FALSE(part<UsageBar>(*local, "diskBar")->isVisibleTo(local));
    EXPECT_FALSE(part(*local, "diskReadOnly")->isVisibleTo(local));

    // The poller keeps the volumes sorted by name.
    volumes({disksVolume(77, "logs", id), disksVolume(9, "data", id, 50, "xfs")});
    ASSERT_EQ(names(), (QStringList{"Local disk", "data", "logs"}));
    // The new rows are put in after the local disk without rebuilding it.
    EXPECT_EQ(disksRowsOf(disks).front(), local);
    DiskRow* data = disksRowsOf(disks)[1];
    DiskRow* logs = disksRowsOf(disks)[2];

    reading({disksReading("/", "sda1", 38, 2), disksReading("/mnt/HC_Volume_77", "sdb", 1, 9, true),
             disksReading("/opt", "sdc", 1, 1)});
    // The unmatched "/opt" comes after the volumes, so the existing rows keep their places.
    ASSERT_EQ(names(), (QStringList{"Local disk", "data", "logs", "/opt"}));
    EXPECT_EQ(disksRowsOf(disks)[0], local);
    EXPECT_EQ(disksRowsOf(disks)[1], data);
    EXPECT_EQ(disksRowsOf(disks)[2], logs);
    EXPECT_EQ(part<QLabel>(*local, "diskFigure")->text(), "38 GB of 40 GB");
    // 38 of 40 GiB is 0.95, exactly the limit at which the bar turns red.
    EXPECT_EQ(part<UsageBar>(*local, "diskBar")->fraction(), 0.95);
    EXPECT_EQ(part<UsageBar>(*local, "diskBar")->color(), Theme::red());
    EXPECT_TRUE(part<UsageBar>(*local, "diskBar")->isVisibleTo(local));
    EXPECT_TRUE(part(*logs, "diskReadOnly")->isVisibleTo(logs));
    // Red for another reason than the bar above: at 1 of 10 GiB the fill would be green, but the
    // file system is read-only.
    EXPECT_EQ(part<UsageBar>(*logs, "diskBar")->color(), Theme::red());
    // No mount in the reading names volume 9, so its row keeps the size alone and its bar stays
    // hidden.
    EXPECT_EQ(part<QLabel>(*data, "diskFigure")->text(), "50 GB");
    EXPECT_FALSE(part<UsageBar>(*data, "diskBar")->isVisibleTo(data));

    // A new reading: the unchanged disks keep their rows, the changed one is updated in place,
    // a device that went away loses its row and a new one gets a row.
    reading({disksReading("/", "sda1", 20, 20),
             disksReading("/mnt/HC_Volume_77", "sdb", 1, 9, true),
             disksReading("/scratch", "sdd", 1, 3)});
    // "/opt" and "/scratch" sit on different devices, so their rows have different keys: the one
    // is removed and the other created, not renamed.
    ASSERT_EQ(names(), (QStringList{"Local disk", "data", "logs", "/scratch"}));
    EXPECT_EQ(disksRowsOf(disks)[0], local);
    EXPECT_EQ(disksRowsOf(disks)[1], data);
    EXPECT_EQ(disksRowsOf(disks)[2], logs);
    EXPECT_EQ(part<QLabel>(*local, "diskFigure")->text(), "20 GB of 40 GB");
    // 20 of 40 GiB is 0.5, so the same bar goes back to green; the colour follows each reading and
    // does not stick.
    EXPECT_EQ(part<UsageBar>(*local, "diskBar")->color(), Theme::green());
    DiskRow* scratch = disksRowsOf(disks)[3];

    // A poll that detaches a volume: its row goes, the others stay.
    volumes({disksVolume(77, "logs", id), disksVolume(9, "data", std::nullopt)});
    // Volume 9 is still in the polled list but has no server any more, which is enough to drop its
    // row.
    ASSERT_EQ(names(), (QStringList{"Local disk", "logs", "/scratch"}));
    EXPECT_EQ(disksRowsOf(disks)[1], logs);
    // The row from the agent's reading survives a poll that changes the volumes, since the last
    // reading stays in force.
    EXPECT_EQ(disksRowsOf(disks)[2], scratch);
}

TEST_F(ServerDisksCardTest, MountsOfOneUnclaimedDeviceKeepOneRowEachAcrossReadings) {
    ServerDisksCard& disks = make();
    // Two subvolumes of one file system outside the root disk: both are listed, and a later
    // reading neither doubles nor strands a row.
    const std::vector<Disk> subvolumes{disksReading("/", "sda1", 5, 5),
                                       disksReading("/home", "sdb", 1, 9, false, "btrfs"),
                                       disksReading("/var", "sdb", 1, 9, false, "btrfs")};
    // The same three names are expected after each reading, in the order the mounts were reported.
    const QStringList expected{"Local disk", "/home", "/var"};
    auto shownNames = [&] {
        waitUntilSettled(disks);  // rows added to a shown card show on a later turn

        std::vector<DiskRow*> shown;
        // Looks at the card's children and not at its layout. A row taken out of the layout but
        // left visible would be missed by names(), yet is found here.
        for (DiskRow* row : disks.findChildren<DiskRow*>(Qt::FindDirectChildrenOnly)) {
            if (row->isVisibleTo(&disks)) {
                shown.push_back(row);
            }
        }
        // Brings the geometry up to date, because the sort below goes by each row's y position and
        // stale positions would give a wrong order.
        disks.layout()->activate();
        std::sort(shown.begin(), shown.end(),
                  [](const DiskRow* a, const DiskRow* b) { return a->y() < b->y(); });
        QStringList names;
        for (const DiskRow* row : shown) {
            names << part<FactLine>(*row, "diskName")->text();
        }
        return names;
    };
    // The turns add 0, 1 and 2 bytes to "/home". The second and third readings thus differ from
    // the one before, while the set of mounts and their keys stays the same.
    for (int turn = 0; turn < 3; ++turn) {
        std::vector<Disk> next = subvolumes;
        next[1].used += turn;  // a new reading of the same mounts
        reading(next);
        // Checks the layout first and then, below, the widgets really visible. Both have to agree
        // for a row to be neither doubled nor left behind.
        EXPECT_EQ(names().join('|').toStdString(), expected.join('|').toStdString())
            << "reading " << turn;
        EXPECT_EQ(shownNames().join('|').toStdString(), expected.join('|').toStdString())
            << "reading " << turn;
    }
    reading({disksReading("/", "sda1", 5, 5)});
    // With the device gone, both of its rows must disappear from view, including the one whose key
    // carries the "#2".
    EXPECT_EQ(shownNames().join('|').toStdString(), "Local disk");
}

TEST_F(ServerDisksCardTest, FiguresAndMarksOfARow) {
    ServerDisksCard& disks = make();
    // 18 of 20 GiB is 0.9, where the text is orange and the bar would be orange as well; being
    // read-only is what turns the bar red.
    reading({disksReading("/", "sda1", 18, 2, true)});
    DiskRow* local = disksRowsOf(disks).front();
    EXPECT_TRUE(part(*local, "diskReadOnly")->isVisibleTo(local));
    EXPECT_EQ(part<QLabel>(*local, "diskFigure")->text(), "18 GB of 20 GB");
    // 0.9 full: the figure turns orange, at 12 points.
    ThemedLabel* figure = part<ThemedLabel>(*local, "diskFigure");
    // The expected colour goes through surface::statusText() for the same label, since the shade
    // depends on where it is drawn and is not the plain theme colour.
    EXPECT_EQ(figure->palette().color(QPalette::WindowText),
              surface::statusText(ThemeColor::orange, figure));
    EXPECT_EQ(part<QLabel>(*local, "diskFigure")->font().pointSizeF(),
              Theme::font(12).pointSizeF());
    EXPECT_EQ(part<UsageBar>(*local, "diskBar")->color(), Theme::red());

    // The agent now reports no disks, so the row falls back to the server's size and has to undo
    // every trace of the reading: mark, colour and font size.
    reading({});
    EXPECT_FALSE(part(*local, "diskReadOnly")->isVisibleTo(local));
    // The canned server has neither size.
    EXPECT_EQ(part<QLabel>(*local, "diskFigure")->text(), "0 GB");
    EXPECT_EQ(figure->palette().color(QPalette::WindowText),
              surface::statusText(ThemeColor::text, figure));
    // A plain size is set at 13 points and a usage figure at 12, so the font must change back
    // together with the text.
    EXPECT_EQ(part<QLabel>(*local, "diskFigure")->font().pointSizeF(),
              Theme::font(13).pointSizeF());
}

}  // namespace
}  // namespace corvane::testing
