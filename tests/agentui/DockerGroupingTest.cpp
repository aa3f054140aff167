// How the Docker tab sorts containers into groups, which groups open by themselves, and how it
// words volumes and disk usage.

#include "corvane/agentui/DockerGrouping.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <chrono>
#include <limits>

#include "support/ui/DockerFixtures.h"

namespace corvane::testing {
namespace {

using namespace std::chrono_literals;
using Container = fernhold::Docker::Container;

QStringList groupingNames(const std::vector<DockerGroup>& groups) {
    QStringList names;
    for (const DockerGroup& group : groups) {
        names << group.name;
    }
    return names;
}

// Keeps the group's own order, so comparing the result checks the sorting as well as the
// membership.
QStringList groupingMembers(const DockerGroup& group) {
    QStringList names;
    for (const Container& container : group.containers) {
        names << QString::fromStdString(container.name);
    }
    return names;
}

TEST(DockerGrouping, StoppedOrActiveByStateTroubleAndTheDayLongCrashWindow) {
    // No project is given, and the age is in whole hours so that cases can sit just inside and
    // just outside the 24 hour window.
    auto exited = [](std::int64_t code, std::chrono::hours ago) {
        Container c = dockerContainer("x", "job", "exited");
        c.exitCode = code;
        c.finishedAt = dockerNow - ago;
        return c;
    };
    Container created = dockerContainer("c", "init", "created");
    Container restarting = dockerContainer("r", "loop", "restarting");
    // Exit code 0 an hour ago would count as stopped, so the restart count or the health alone
    // decides the outcome in these three containers.
    Container oftenRestarted = exited(0, 1h);
    oftenRestarted.restartsLastHour = 3;
    Container twiceRestarted = exited(0, 1h);
    twiceRestarted.restartsLastHour = 2;
    Container sickButStopped = exited(0, 1h);
    sickButStopped.health = "unhealthy";
    Container dead = dockerContainer("d", "gone", "dead");
    // A dead container with a recent failing exit code is judged as a crash: 2 h is well inside
    // the day, so it stays active.
    dead.exitCode = 2;
    dead.finishedAt = dockerNow - 2h;

    const struct {
        const char* name;
        Container container;
        bool stopped;
    } cases[] = {
        {"exit 1, 23 h ago: crashed, active", exited(1, 23h), false},
        {"exit 1, 25 h ago: stopped", exited(1, 25h), true},
        {"exit 137, 1 h ago: a normal stop", exited(137, 1h), true},
        {"created", created, true},
        {"running", dockerContainer("u", "web", "running"), false},
        {"restarting", restarting, false},
        {"3 restarts in the hour", oftenRestarted, false},
        {"2 restarts in the hour", twiceRestarted, true},
        {"unhealthy", sickButStopped, false},
        {"dead with code 2", dead, false},
    };
    // The same fixed now is used for judging and for building the finish times, so 23 h and 25 h
    // are exact ages.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DockerGrouping::isStopped(c.container, dockerNow), c.stopped);
    }
}

TEST(DockerGrouping, GroupsComposeProjectsByCodePointThenStandaloneThenStopped) {
    const fernhold::Docker docker = dockerFixture("docker-groups-mixed.json");
    const std::vector<DockerGroup> groups = DockerGrouping::groups(docker, dockerNow);

    // Upper case before lower case; a project above "~" after the standalone group.
    EXPECT_EQ(groupingNames(groups),
              (QStringList{"Api", "web", "Standalone", "\u00fcnicode", "Stopped"}));
    ASSERT_EQ(groups.size(), 5u);
    // An id is "project:" plus the project's name, which leaves a bare "project:" for the
    // standalone group. The stopped group has the fixed id "stopped", without that prefix, so a
    // project called "stopped" would not collide with it.
    const struct {
        QString id;
        bool compose;
        bool stopped;
        QStringList members;
        int running;
        int troubled;
    } expected[] = {
        {"project:Api", true, false, {"api"}, 1, 0},
        // Troubled first, then by name with upper case first, whatever the agent's order.
        {"project:web", true, false, {"web-1", "Zeta", "web-2"}, 3, 1},
        // The exit 1 of 23 hours ago is active and troubled, and has no project.
        {"project:", false, false, {"cron", "proxy"}, 1, 1},
        {"project:\u00fcnicode", true, false, {"worker"}, 1, 0},
        // The old crash and the created container without a project, by name.
        {"stopped", false, true, {"backup", "init", "old-web"}, 0, 0},
    };
    // The size was asserted above because this loop indexes both lists by the same position.
    for (std::size_t i = 0; i < groups.size(); ++i) {
        SCOPED_TRACE(expected[i].id.toStdString());
        EXPECT_EQ(groups[i].id, expected[i].id);
        EXPECT_EQ(groups[i].compose, expected[i].compose);
        EXPECT_EQ(groups[i].stopped, expected[i].stopped);
        EXPECT_EQ(groupingMembers(groups[i]), expected[i].members);
        EXPECT_EQ(groups[i].running(), expected[i].running);
        EXPECT_EQ(groups[i].troubled(dockerNow), expected[i].troubled);
    }
    // The figures cover the whole server, stopped containers included: 1 + 3 + 1 + 1 + 0 run, out
    // of 1 + 3 + 2 + 1 + 3.
    EXPECT_EQ(DockerGrouping::summary(docker), "6 of 10 running");
    EXPECT_EQ(DockerGrouping::summary(fernhold::Docker{}), "0 of 0 running");
}

TEST(DockerGrouping, NamesCompareByCodePointsOfTheirComposedForm) {
    // The accented pair is tried both ways round, and neither side is less: the two spellings are
    // equal once composed. Against "f" (U+0066) the composed é (U+00E9) sorts later, whereas the
    // uncomposed text would start with "e" (U+0065) and sort earlier.
    const struct {
        QString a;
        QString b;
        bool less;
    } cases[] = {
        {"Zeta", "alpha", true},     // upper case first, not the locale's order
        {"web-1", "web-10", true},   // a prefix first
        {"f", "e\u0301cole", true},  // "é" written as e and a combining accent composes to U+00E9
        {"\u00e9cole", "e\u0301cole", false},
        {"e\u0301cole", "\u00e9cole", false},
        {"~", "\u00fcnicode", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.a + " < " + c.b).toStdString());
        EXPECT_EQ(DockerGrouping::nameOrder(c.a) < DockerGrouping::nameOrder(c.b), c.less);
    }
}

TEST(DockerGrouping, EqualNamesKeepTheAgentsOrder) {
    // The sort has to be stable, because the names give it nothing to go by. The ids tell the
    // containers apart.
    fernhold::Docker docker;
    for (const char* id : {"first", "second", "third"}) {
        docker.containers.push_back(dockerContainer(id, "same", "running", "p"));
    }
    // Exited containers leave their project: this one has project p and the next has none, yet
    // both land in the stopped group. That makes two groups, of three and two.
    docker.containers.push_back(dockerContainer("fourth", "same", "exited", "p"));
    docker.containers.push_back(dockerContainer("fifth", "same", "exited"));
    const auto groups = DockerGrouping::groups(docker, dockerNow);
    ASSERT_EQ(groups.size(), 2u);
    // Flattened across both groups, so one comparison covers the order inside them and the order
    // between them.
    std::vector<std::string> ids;
    for (const DockerGroup& group : groups) {
        for (const Container& container : group.containers) {
            ids.push_back(container.id);
        }
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"first", "second", "third", "fourth", "fifth"}));
}

/// `count` healthy running containers, alternating between the compose projects a and b.
fernhold::Docker groupingHealthy(int count) {
    // Even indexes go to a and odd ones to b, so 13 containers give a seven and b six, and
    // container 0 is in a.
    fernhold::Docker docker;
    for (int i = 0; i < count; ++i) {
        docker.containers.push_back(dockerContainer(
            "id" + std::to_string(i), "c" + std::to_string(i), "running", i % 2 == 0 ? "a" : "b"));
    }
    return docker;
}

TEST(DockerGrouping, GroupsOpenOnSmallServersOrWithTroubleAndTheStoredChoiceWins) {
    // Identifies the server. A stored choice is found under this key, a "|" and the group's id.
    const QString key = QStringLiteral("6F1C2B9E-1111-4222-8333-444455556666:42");
    // Maps each group's id to whether it opens. The size passed on is the server's whole container
    // count, not the group's, because the small server rule looks at the total.
    auto expansion = [&](const fernhold::Docker& docker, const std::map<QString, bool>& stored) {
        std::map<QString, bool> open;
        for (const DockerGroup& group : DockerGrouping::groups(docker, dockerNow)) {
            open[group.id] =
                DockerGrouping::isExpanded(group, stored, key, docker.containers.size(), dockerNow);
        }
        return open;
    };

    fernhold::Docker twelve = groupingHealthy(12);
    fernhold::Docker thirteen = groupingHealthy(13);
    fernhold::Docker troubled = thirteen;
    // Container 0 belongs to a, so trouble opens a while b stays closed on the same large server.
    troubled.containers[0].health = "unhealthy";
    // Stopped containers count towards the server's total, not towards any group's.
    fernhold::Docker stopped = groupingHealthy(11);
    // 11 running plus these 2 make 13, one over the largest size that opens groups by default.
    // They carry project a, but being stopped they form a group of their own.
    for (int i = 0; i < 2; ++i) {
        Container done = dockerContainer("s" + std::to_string(i), "done", "exited", "a");
        done.finishedAt = dockerNow - 10min;
        stopped.containers.push_back(done);
    }
    // Three containers are well under the size limit, which shows that smallness does not open the
    // stopped group.
    fernhold::Docker smallWithStopped = groupingHealthy(2);
    smallWithStopped.containers.push_back(dockerContainer("s", "done", "exited"));

    // Twelve containers is the last size at which healthy groups open unasked. A stored choice is
    // looked up before size and trouble, and one stored for server 43 is ignored for server 42.
    const struct {
        const char* name;
        fernhold::Docker docker;
        std::map<QString, bool> stored;
        std::map<QString, bool> open;
    } cases[] = {
        {"12 healthy", twelve, {}, {{"project:a", true}, {"project:b", true}}},
        {"13 healthy", thirteen, {}, {{"project:a", false}, {"project:b", false}}},
        {"13 with trouble in a", troubled, {}, {{"project:a", true}, {"project:b", false}}},
        {"11 running and 2 stopped",
         stopped,
         {},
         {{"project:a", false}, {"project:b", false}, {"stopped", false}}},
        {"small server: the stopped group stays closed",
         smallWithStopped,
         {},
         {{"project:a", true}, {"project:b", true}, {"stopped", false}}},
        {"stored choices win over trouble and size",
         troubled,
         {{key + "|project:a", false}, {key + "|project:b", true}},
         {{"project:a", false}, {"project:b", true}}},
        {"another server's choice does not apply",
         troubled,
         {{"6F1C2B9E-1111-4222-8333-444455556666:43|project:a", false}},
         {{"project:a", true}, {"project:b", false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(expansion(c.docker, c.stored), c.open);
    }
}

TEST(DockerGrouping, VolumeUsersAndOrder) {
    const fernhold::Docker docker = dockerFixture("docker-volumes-and-disk.json");
    const std::vector<DockerVolumeRow> rows = DockerGrouping::volumeRows(docker);
    // 9 first, then the two of 5 in the agent's order, then 0 and the negative size.
    const struct {
        QString name;
        QString users;
        QString size;
        bool divider;
    } expected[] = {
        {"pgdata", "Used by db", "1 KB", true},  // two mounts of it, one container
        {"media", "Used by web", "1 KB", true},  // the agent counts 2, one mount matches
        {"cache", "Used by 1 container", "1 KB", true},
        {"orphan", "Not used by any container", "1 KB", true},
        {"logs", "Used by 2 containers", "-", false},
    };
    // Must stop the test on a mismatch, since the loop below reads the expected table at each
    // row's index.
    ASSERT_EQ(rows.size(), std::size(expected));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(expected[i].name.toStdString());
        EXPECT_EQ(rows[i].name, expected[i].name);
        EXPECT_EQ(rows[i].users, expected[i].users);
        EXPECT_EQ(rows[i].size, expected[i].size);
        EXPECT_EQ(rows[i].divider, expected[i].divider);
    }
}

TEST(DockerGrouping, DiskRowsAndTheirSums) {
    const fernhold::Docker docker = dockerFixture("docker-volumes-and-disk.json");
    ASSERT_TRUE(docker.disk);
    // The total adds up the four kinds: 0 + 500 MB + 2.0 GB + 1 MB is about 2.5 GB. The
    // reclaimable part is 100 MB + 1.0 GB.
    EXPECT_EQ(DockerGrouping::diskSizes(*docker.disk), "2.5 GB \u00B7 1.1 GB reclaimable");
    // An empty kind keeps its row and reads "None". The first flag is false just for that row, the
    // second just for the last row.
    const std::vector<DockerDiskRow> expected = {
        {"square.stack.3d.down.right.fill", "Images", SystemColor::blue, "", "None", false, true},
        {"cylinder.fill", "Volumes", SystemColor::orange, "100 MB reclaimable", "500 MB", true,
         true},
        {"hammer.fill", "Build cache", SystemColor::gray, "1.0 GB reclaimable", "2.0 GB", true,
         true},
        // Container layers never say what is reclaimable.
        {"square.3.layers.3d", "Container layers", SystemColor::teal, "", "1 MB", true, false},
    };
    EXPECT_EQ(DockerGrouping::diskRows(*docker.disk), expected);

    // Corrupt figures beyond the 64-bit range saturate instead of wrapping to a negative sum.
    fernhold::Docker::DiskUsage huge;
    // The images figure already fills the 64-bit range, so adding 2^40 for the volumes overflows a
    // plain sum, for the sizes and the reclaimable part alike.
    huge.images = std::numeric_limits<std::int64_t>::max();
    huge.imagesReclaimable = std::numeric_limits<std::int64_t>::max();
    huge.volumes = 1LL << 40;
    huge.volumesReclaimable = 1LL << 40;
    const QString sizes = DockerGrouping::diskSizes(huge);
    // A wrapped sum would be negative. Checking for a minus sign and the TB unit avoids tying the
    // test to the exact saturated figure.
    EXPECT_FALSE(sizes.contains('-')) << sizes.toStdString();
    EXPECT_TRUE(sizes.endsWith(" TB reclaimable")) << sizes.toStdString();
}

}  // namespace
}  // namespace corvane::testing
