/*
 * Checks what a ContainerLists widget shows for one Docker container, given a list of volumes and
 * a fixed current time. The tests that build a widget start from the same running container,
 * change the fields they care about and construct the lists. They then look a row up by its title
 * and read its value, detail line and tile tint from child widgets found by object name. The rules
 * behind port reach, mount kind and clean exit are also called directly, without a widget. After a
 * change to the container the tests construct new lists instead of updating the old ones.
 */
#include "corvane/detail/ContainerLists.h"

#include <QFontInfo>
#include <QLabel>

#include <gtest/gtest.h>

#include "corvane/agentui/AgentNotice.h"
#include "corvane/agentui/IconTile.h"
#include "corvane/agentui/InfoList.h"
#include "corvane/detail/ContainerListFacts.h"
#include "corvane/kit/ElidedLabel.h"
#include "corvane/kit/Format.h"
#include "support/ui/Parts.h"

namespace corvane {
namespace {

using corvane::testing::part;

using namespace std::chrono_literals;
using Container = fernhold::Docker::Container;
using Port = Container::Port;
using Mount = Container::Mount;

/// The value a row shows on its right.
QString rowValueText(InfoRow* row) {
    // The row must exist: it is dereferenced at once, so a null from containerListRow may not be
    // passed on to here.
    return part<QLabel>(*row, "infoValue")->text();
}

/// The detail line a row shows under its title; empty while there is none.
QString rowDetailText(InfoRow* row) {
    auto* detail = part<ElidedLabel>(*row, "infoDetail");
    // isHidden asks for the label's own state. isVisible would be false throughout, because these
    // tests never show the lists.
    return detail->isHidden() ? QString() : detail->text();
}

// Ages are counted from this instant instead of the real clock, so listsNow - 2min reads "2 min
// ago" on any day.
const fernhold::Instant listsNow = fernhold::instantFromSecondsSince1970(1765706400);

/// The row with this title in any of the lists; none when no list shows one.
InfoRow* containerListRow(const ContainerLists& lists, const QString& title) {
    // The search goes through nested children too, and the whole title has to match: "80/tcp" does
    // not find the row "8080 → 80/tcp". With equal titles the first row found is returned.
    for (InfoRow* row : lists.findChildren<InfoRow*>()) {
        if (part<ElidedLabel>(*row, "infoTitle")->text() == title) {
            return row;
        }
    }
    return nullptr;
}

Container listedContainer() {
    Container c;
    c.name = "shop-api";
    c.image = "team/app:1.2";
    c.state = "running";
    // An empty list differs from an unset one: unset ports bring up the upgrade notice, which
    // would take the place of the network and storage rows.
    c.ports = std::vector<Port>{};
    return c;
}

TEST(ContainerLists, ReachOfAPortBinding) {
    // A Port is filled in this order: the port inside the container, the public port, the
    // protocol, the bound address. A missing public port decides first, so the loopback address in
    // the first case changes nothing. After that the address decides, and a missing one counts as
    // open, like the wildcards.
    const std::tuple<const char*, Port, const char*, SystemColor> cases[] = {
        {"no public port",
         {80, std::nullopt, "tcp", "127.0.0.1"},
         "Inside Docker",
         SystemColor::gray},
        {"loopback v4", {80, 8080, "tcp", "127.0.0.1"}, "This server only", SystemColor::green},
        {"loopback v6", {80, 8080, "tcp", "::1"}, "This server only", SystemColor::green},
        {"any v4", {80, 8080, "tcp", "0.0.0.0"}, "Open to the network", SystemColor::orange},
        {"any v6", {80, 8080, "tcp", "::"}, "Open to the network", SystemColor::orange},
        {"no ip", {80, 8080, "tcp", std::nullopt}, "Open to the network", SystemColor::orange},
    };
    for (const auto& [name, port, text, tint] : cases) {
        SCOPED_TRACE(name);
        const PortReach how = containerlistfacts::reach(port);
        EXPECT_EQ(how.text, text);
        EXPECT_EQ(how.tint, tint);
    }
}

TEST(ContainerLists, KindAndCleanExit) {
    // "npipe" comes out as its own name with a capital letter, while "bind" and "tmpfs" get
    // wording of their own.
    const std::pair<const char*, const char*> kinds[] = {
        {"bind", "Bind mount"}, {"tmpfs", "In memory"}, {"volume", "Volume"}, {"npipe", "Npipe"}};
    for (const auto& [type, text] : kinds) {
        Mount mount;
        mount.type = type;
        EXPECT_EQ(containerlistfacts::kind(mount), text);
    }
    auto stopped = listedContainer();
    stopped.state = "exited";
    stopped.finishedAt = listsNow - 5min;
    // 137 is 128 + 9, the code left by a process ended with SIGKILL. It counts as a clean stop, so
    // the tile stays gray, while 1 is reported as an error.
    for (const auto& [code, clean, tint, detail] :
         {std::tuple{137, true, SystemColor::gray, "Stopped normally"},
          std::tuple{1, false, SystemColor::red, "Stopped with an error"}}) {
        stopped.exitCode = code;
        EXPECT_EQ(containerlistfacts::cleanExit(stopped), clean);
        ContainerLists lists(stopped, {}, listsNow);
        InfoRow* row = containerListRow(lists, "Exit code");
        // Stops the test here when the row is missing, since the checks below dereference it.
        ASSERT_TRUE(row);
        EXPECT_EQ(rowValueText(row), QString::number(code));
        EXPECT_EQ(rowDetailText(row), detail);
        EXPECT_EQ(part<IconTile>(*row, "infoTile")->tint(), Theme::system(tint));
    }
    // A running container has no exit code row at all, not one with an empty value.
    ContainerLists running(listedContainer(), {}, listsNow);
    EXPECT_FALSE(containerListRow(running, "Exit code"));
}

TEST(ContainerLists, ContainerRows) {
    auto c = listedContainer();
    // The row's value comes from restartCount and its detail from restartsLastHour. With only the
    // latter set, it reads "None" beside "2 in the last hour".
    c.restartsLastHour = 2;
    ContainerLists lists(c, {}, listsNow);
    EXPECT_EQ(rowValueText(containerListRow(lists, "Restarts")), "None");
    EXPECT_EQ(rowDetailText(containerListRow(lists, "Restarts")), "2 in the last hour");
    EXPECT_EQ(part<IconTile>(*containerListRow(lists, "Restarts"), "infoTile")->tint(),
              Theme::system(SystemColor::teal));
    // The value is the image name after the slash; the full name moves to the detail line.
    EXPECT_EQ(rowValueText(containerListRow(lists, "Image")), "app:1.2");
    EXPECT_EQ(rowDetailText(containerListRow(lists, "Image")), "team/app:1.2");
    EXPECT_FALSE(containerListRow(lists, "Health"));
    EXPECT_FALSE(containerListRow(lists, "Compose project"));

    // Without a slash the short and the full name are the same, so the detail line is hidden
    // instead of repeating the value.
    c.image = "nginx";
    c.restartsLastHour = 3;
    c.restartCount = 4;
    ContainerLists busy(c, {}, listsNow);
    EXPECT_EQ(rowValueText(containerListRow(busy, "Restarts")), "4");
    EXPECT_EQ(part<IconTile>(*containerListRow(busy, "Restarts"), "infoTile")->tint(),
              Theme::system(SystemColor::orange));
    EXPECT_EQ(rowValueText(containerListRow(busy, "Image")), "nginx");
    // Asks the label directly, because rowDetailText returns an empty string both for a hidden
    // label and for a shown one without text.
    EXPECT_TRUE(part(*containerListRow(busy, "Image"), "infoDetail")->isHidden());
}

TEST(ContainerLists, NetworkAndStorage) {
    auto c = listedContainer();
    c.ports = std::vector<Port>{{80, std::nullopt, "tcp", std::nullopt},
                                {80, 8080, "tcp", "127.0.0.1"},
                                {443, 8443, "tcp", "0.0.0.0"}};
    c.networks = std::vector<std::string>{"shop_default"};
    // Rows are titled by the destination path. A true last field adds "read-only" to the detail;
    // an unset one adds nothing.
    c.mounts = std::vector<Mount>{{"volume", "data", std::nullopt, "/var/lib/data", true},
                                  {"volume", "cache", std::nullopt, "/cache", std::nullopt},
                                  {"volume", "gone", std::nullopt, "/gone", std::nullopt},
                                  {"bind", std::nullopt, "/srv/conf", "/etc/app", std::nullopt},
                                  {"tmpfs", std::nullopt, std::nullopt, "/tmp", std::nullopt}};
    // Volumes are matched to mounts by name. "data" gives 2048 bytes, "cache" has the size -1 and
    // reads "Size unknown", and "gone" is not listed, so its row falls back to the mount kind.
    const std::vector<fernhold::Docker::Volume> volumes{
        {"data", 2048, 1}, {"cache", -1, 1}, {"data", 99, 1}};
    ContainerLists lists(c, volumes, listsNow);
    EXPECT_FALSE(lists.findChild<AgentNotice*>());
    EXPECT_EQ(rowValueText(containerListRow(lists, "80/tcp")), "Inside Docker");
    EXPECT_EQ(rowValueText(containerListRow(lists, "8080 \u2192 80/tcp")), "This server only");
    EXPECT_EQ(rowDetailText(containerListRow(lists, "8080 \u2192 80/tcp")), "Bound to 127.0.0.1");
    EXPECT_TRUE(part(*containerListRow(lists, "8443 \u2192 443/tcp"), "infoDetail")->isHidden());
    EXPECT_EQ(rowValueText(containerListRow(lists, "shop_default")), "Network");
    EXPECT_EQ(rowValueText(containerListRow(lists, "/var/lib/data")),
              Format::size(2048));  // the first "data" wins
    EXPECT_EQ(rowDetailText(containerListRow(lists, "/var/lib/data")), "data \u00B7 read-only");
    EXPECT_EQ(rowValueText(containerListRow(lists, "/cache")), "Size unknown");
    EXPECT_EQ(rowValueText(containerListRow(lists, "/gone")), "Volume");
    EXPECT_EQ(rowValueText(containerListRow(lists, "/etc/app")), "Bind mount");
    EXPECT_EQ(rowDetailText(containerListRow(lists, "/etc/app")), "/srv/conf");
    EXPECT_EQ(rowValueText(containerListRow(lists, "/tmp")), "In memory");
    EXPECT_TRUE(part(*containerListRow(lists, "/tmp"), "infoDetail")->isHidden());
    EXPECT_TRUE(lists.findChild<QLabel*>("bindMountNote"));
}

TEST(ContainerLists, TheUpgradeNoticeWithoutPorts) {
    auto c = listedContainer();
    c.ports.reset();
    // Networks and mounts are filled in although ports are unset: this shows that the missing
    // ports alone hold back their rows.
    c.networks = std::vector<std::string>{"shop_default"};
    c.mounts = std::vector<Mount>{{"bind", std::nullopt, "/srv", "/etc/app", std::nullopt}};
    ContainerLists lists(c, {}, listsNow);
    auto* notice = lists.findChild<AgentNotice*>();
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->kind(), AgentNotice::Kind::info);
    EXPECT_EQ(notice->textLabel()->text(),
              "Update the agent to 0.1.1 or later to see ports, volumes, networks and history "
              "for each container.");
    EXPECT_FALSE(containerListRow(lists, "shop_default"));
    EXPECT_FALSE(containerListRow(lists, "/etc/app"));
}

TEST(ContainerLists, TheLastHealthCheck) {
    auto c = listedContainer();
    c.health = "unhealthy";
    // A check with no output creates no output label, yet the row still gives the status and the
    // age of the check.
    c.healthLog = Container::HealthLog{0, "", listsNow - 2min};
    ContainerLists empty(c, {}, listsNow);
    EXPECT_FALSE(empty.findChild<QLabel*>("healthOutput"));
    EXPECT_EQ(rowValueText(containerListRow(empty, "Health")), "Unhealthy");
    EXPECT_EQ(rowDetailText(containerListRow(empty, "Health")), "Checked 2 min ago");

    // Markup in the output must appear literally. QLabel's default format guesses rich text from
    // such tags, and text() would return the same string either way, so the format is checked as
    // well.
    c.healthLog = Container::HealthLog{2, "<b>x</b>", listsNow - 2min};
    ContainerLists shown(c, {}, listsNow);
    auto* output = shown.findChild<QLabel*>("healthOutput");
    ASSERT_TRUE(output);
    EXPECT_EQ(output->textFormat(), Qt::PlainText);
    EXPECT_EQ(output->text(), "<b>x</b>");
    // Program output in a font whose pitch is really fixed, at the theme's 11.
    EXPECT_TRUE(QFontInfo(output->font()).fixedPitch())
        << QFontInfo(output->font()).family().toStdString();
    // QFontInfo describes the font the system really matched, whereas QFont would only repeat the
    // size that was asked for.
    EXPECT_EQ(QFontInfo(output->font()).pixelSize(), 11);
    EXPECT_EQ(shown.findChild<QLabel*>("healthVerdict")->text(), "Failed with code 2");
}

}  // namespace
}  // namespace corvane
