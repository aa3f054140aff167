/*
 * Checks how the lines of a cost report become the rows of a costs list. Grouping joins the report
 * with the project's data: amounts come from the lines, while names, states and sizes in the small
 * text draw on both. The rows are then ordered by spend. A separate path makes one row for a whole
 * project from its report and a server count. Fixture helpers build the servers, volumes and
 * lines, so each test states only the values it is about.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "corvane/shell/costs/CostsRow.h"
#include "support/ui/CostsFixtures.h"

using namespace corvane;
using namespace corvane::testing;
using fernhold::ServerStatus;

namespace {

// The visible part of a row. Equality lets whole lists be compared at once, and the stream
// operator makes a failed comparison readable.
struct Shown {
    QString id;
    QString name;
    QString meta;
    // Kept as text, which drops trailing zeros: 3.00 + 0.60 reads "3.6".
    std::string monthToDate;
    friend bool operator==(const Shown&, const Shown&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Shown& s) {
        return out << s.id.toStdString() << " | " << s.name.toStdString() << " | "
                   << s.meta.toStdString() << " | " << s.monthToDate;
    }
};

std::vector<Shown> shown(const std::vector<CostsRow>& rows) {
    std::vector<Shown> out;
    for (const CostsRow& row : rows) {
        out.push_back({row.id, row.name, row.meta, row.monthToDate.toString()});
    }
    return out;
}

TEST(CostsRowTest, FoldsAProjectsReportIntoRowsInSpendOrder) {
    const QUuid projectID = QUuid::createUuid();
    ProjectData data;
    data.servers = {server(1, "web", "cx22", ServerStatus::off, true),
                    server(2, "db", "cpx31", ServerStatus::running),
                    server(3, "idle-free", "cx11", ServerStatus::starting)};
    data.volumes = {volume(10, 40), volume(11, 19.5)};
    // Only the number of addresses matters here, so the entries stay default-constructed.
    data.primaryIPs.resize(2);
    data.floatingIPs.resize(1);

    fernhold::CostReport costs = report({
        line(Kind::server, 1, "web", "3.00"),
        line(Kind::backup, 1, "web", "0.60"),
        line(Kind::server, 2, "db", "12.00", "0", std::nullopt, true),
        line(Kind::server, 99, "gone", "50.00"),  // no such server in the data: no row
        line(Kind::volume, 10, "data", "1.60"),
        line(Kind::volume, 11, "logs", "0.80"),
        line(Kind::primaryIP, 20, "ip4", "0.50"),
        line(Kind::floatingIP, 21, "vip", "0.30"),
        line(Kind::loadBalancer, 7, "edge", "5.39"),
        line(Kind::storageBox, 8, "archive", "3.60"),
    });

    std::vector<CostsRow> rows = CostsRow::group(costs, data, projectID);

    // Server 1 adds up its own line and its backup: 3.00 + 0.60 = 3.6. That ties with the storage
    // box, and the server row stays first. Volumes come to 1.60 + 0.80 = 2.4 and 40 + 19.5 = 59.5
    // GB, cut to 59. Addresses cost 0.50 + 0.30 = 0.8 and are counted from the data, hence two
    // primary ones for a single primary line.
    EXPECT_EQ(shown(rows), (std::vector<Shown>{
                               {"server2", "db", "CPX31 \u00B7 your price", "12"},
                               {"loadBalancer:7", "edge", "Load Balancer", "5.39"},
                               {"server1", "web", "CX22 \u00B7 backups \u00B7 off", "3.6"},
                               {"storageBox:8", "archive", "Storage Box", "3.6"},
                               {"volumes", "Volumes", "2 volumes \u00B7 59 GB", "2.4"},
                               {"ips", "IP addresses", "2 primary, 1 floating", "0.8"},
                           }));
    // Only server rows open something.
    for (const CostsRow& row : rows) {
        SCOPED_TRACE(row.id.toStdString());
        // Among the ids above, only those of server rows begin with this word.
        bool isServer = row.id.startsWith("server");
        EXPECT_EQ(row.isInteractive(), isServer);
        EXPECT_EQ(row.projectID.has_value(), isServer);
        // The project itself is set on rows made by forProject(); grouped server rows carry just
        // its id.
        EXPECT_FALSE(row.project.has_value());
    }
    EXPECT_EQ(rows[0].serverID, 2);
    EXPECT_EQ(rows[0].projectID, projectID);
}

TEST(CostsRowTest, DescribesVolumesAndAddresses) {
    struct Case {
        const char* name;
        std::vector<fernhold::CostLine> lines;
        std::vector<double> volumeSizes;
        std::size_t primary;
        std::size_t floating;
        QString meta;
    };
    // Volumes are counted from the lines but sized from the data, so one line without data gives
    // "1 volume" and 0 GB. Sizes are added before the fraction is cut: 100 + 100 + 50.9 = 250.9
    // gives 250. Addresses are counted from the data alone: one line with three primary addresses
    // reads "3 primary", and with none the text is empty but the row remains.
    const Case cases[] = {
        {"one volume line, no volumes in the data",
         {line(Kind::volume, 1, "a", "1")},
         {},
         0,
         0,
         "1 volume \u00B7 0 GB"},
        {"sizes of all volumes, truncated",
         {line(Kind::volume, 1, "a", "1"), line(Kind::volume, 2, "b", "1"),
          line(Kind::volume, 3, "c", "1")},
         {100, 100, 50.9},
         0,
         0,
         "3 volumes \u00B7 250 GB"},
        {"floating only", {line(Kind::floatingIP, 1, "f", "1")}, {}, 0, 1, "1 floating"},
        {"primary only", {line(Kind::primaryIP, 1, "p", "1")}, {}, 3, 0, "3 primary"},
        {"neither kind in the data", {line(Kind::primaryIP, 1, "p", "1")}, {}, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectData data;
        for (std::size_t i = 0; i < c.volumeSizes.size(); ++i) {
            // These ids start at 0 and the lines' ids at 1, so the volume with id 0 has no line,
            // yet its size is part of the expected total.
            data.volumes.push_back(volume(static_cast<std::int64_t>(i), c.volumeSizes[i]));
        }
        data.primaryIPs.resize(c.primary);
        data.floatingIPs.resize(c.floating);
        std::vector<CostsRow> rows = CostsRow::group(report(c.lines), data, QUuid::createUuid());
        // Stops the test before rows[0] is read from an empty list.
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].meta, c.meta);
    }
}

TEST(CostsRowTest, NoLinesOrNoMatchingServersGiveNoRows) {
    ProjectData data;
    data.servers = {server(1, "web")};
    EXPECT_TRUE(CostsRow::group(report({}), data, QUuid::createUuid()).empty());
    // The data knows only server 1, so a backup of server 2 has no row to join and must not create
    // one.
    EXPECT_TRUE(
        CostsRow::group(report({line(Kind::backup, 2, "other", "1")}), data, QUuid::createUuid())
            .empty());
}

TEST(CostsRowTest, SpendOrderIsStableAndExact) {
    // Amounts that a double cannot tell apart still order by their exact value; equal amounts keep
    // their order of construction.
    std::vector<CostsRow> rows = {
        {"a", "a", "", dec("1"), {}, {}, {}},
        {"b", "b", "", dec("1.00000000000000000001"), {}, {}, {}},
        {"c", "c", "", dec("0.5"), {}, {}, {}},
        {"d", "d", "", dec("1.0"), {}, {}, {}},
        {"e", "e", "", dec("7"), {}, {}, {}},
    };
    CostsRow::sortBySpend(rows);
    QStringList ids;
    for (const CostsRow& row : rows) {
        ids << row.id;
    }
    // "b" beats "a" by its last decimal place although it was built later; "a" and "d" are equal
    // as 1 and 1.0, so "a" stays ahead.
    EXPECT_EQ(ids, (QStringList{"e", "b", "a", "d", "c"}));
}

TEST(CostsRowTest, ProjectRowsCountTheirServers) {
    Project shop = costsProject("Shop");
    const std::pair<std::size_t, QString> cases[] = {
        {0, "0 servers"}, {1, "1 server"}, {4, "4 servers"}};
    for (const auto& [servers, meta] : cases) {
        // The report has one server line in every round while the count passed in changes, so the
        // text must follow the count. The amount is the sum of all lines, 2.5 + 1 = 3.5.
        CostsRow row = CostsRow::forProject(
            shop, report({line(Kind::server, 1, "a", "2.5"), line(Kind::volume, 2, "v", "1")}),
            servers);
        EXPECT_EQ(row.meta, meta);
        EXPECT_EQ(row.id, QString::fromStdString(uuidText(shop.id)));
        // Checked on its own, since the comparison with uuidText() would accept whatever case that
        // returns.
        EXPECT_EQ(row.id, row.id.toUpper());
        EXPECT_EQ(row.name, "Shop");
        EXPECT_EQ(row.monthToDate, dec("3.5"));
        EXPECT_EQ(row.project, shop);
        EXPECT_TRUE(row.isInteractive());
        // A project row can be opened without naming a server.
        EXPECT_FALSE(row.serverID.has_value());
    }
}

}  // namespace
