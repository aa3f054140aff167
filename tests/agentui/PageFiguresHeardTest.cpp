// Every figure a page shows, heard with the title shown beside it: a server page with its agent
// paired as it opens (the agent's tiles, the charts, the uptime), its Details tab as it is chosen
// by keys, and a container's lists and meters as their page opens.

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "agentui/PairedServerPageFixture.h"
#include "corvane/core/AgentStore.h"
#include "corvane/detail/ContainerDetailView.h"
#include "corvane/detail/ContainerLists.h"
#include "corvane/detail/ServerDetailView.h"
#include "support/Waiting.h"
#include "support/ui/AgentSnapshots.h"
#include "support/ui/Heard.h"
#include "support/ui/HeardOpening.h"
#include "support/ui/Settle.h"

namespace corvane {
namespace {

using namespace corvane::testing;
using ::testing::AllOf;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::IsSupersetOf;
using ::testing::StartsWith;

std::vector<std::string> lines(const QStringList& heard) {
    std::vector<std::string> out;
    for (const QString& line : heard) {
        out.push_back(line.toStdString());
    }
    return out;
}

/// How many of `heard` hold `text`.
long holding(const QStringList& heard, const QString& text) {
    return std::count_if(heard.begin(), heard.end(),
                         [&](const QString& line) { return line.contains(text); });
}

class PageFiguresHeardTest : public PairedServerPageTest {
protected:
    /// The running server's page with its agent paired and reporting `snapshot`, in the panel
    /// window, shown and active, the page's root holding the keyboard as the panel's does.
    ServerDetailView& open(ServerTab tab, const char* snapshot = "snapshot-full.json") {
        return openPaired(tab, snapshot);
    }
};

TEST_F(PageFiguresHeardTest, TheOverviewAsItOpensHearsEachFigureWithItsTitleOnce) {
    ServerDetailView& view = open(ServerTab::overview);
    const QStringList heard = heardOpening(&view);
    const std::vector<::testing::Matcher<const std::string&>> figures{
        StartsWith("Memory, 25%, "),
        StartsWith("Disk, "),
        AllOf(StartsWith("Up, "), HasSubstr("load 0.52")),
        StartsWith("CPU, "),
        StartsWith("Disk IOPS, "),
        StartsWith("Network, "),
        StartsWith("Uptime, ")};
    EXPECT_THAT(lines(heard), IsSupersetOf(figures)) << heard.join('\n').toStdString();
    // Each once: no title read again on a line of its own, no figure twice.
    for (const char* title : {"Memory, 25%", "CPU, ", "Uptime, "}) {
        EXPECT_EQ(holding(heard, QString::fromLatin1(title)), 1) << title;
    }
}

TEST_F(PageFiguresHeardTest, TheDetailsTabChosenByKeysIsHeardWithItsFactsUntilTheKeyboardLeaves) {
    ServerDetailView& view = open(ServerTab::overview);
    auto* tabs = view.findChild<QWidget*>(QStringLiteral("tabPicker"));
    ASSERT_NE(tabs, nullptr);
    tabs->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(spinUntil([&] { return tabs->hasFocus(); }));
    // Overview, Docker, Details.
    QTest::keyClick(tabs, Qt::Key_Right);
    QTest::keyClick(tabs, Qt::Key_Right);
    QWidget* details = tabs->findChild<QWidget*>(QStringLiteral("segment2"));
    ASSERT_NE(details, nullptr);
    ASSERT_EQ(heard(details).name, "Details");
    const QString facts = heardDescription(details);
    for (const char* fact :
         {"Status, Running", "Traffic out, ", "Backups, ", "Firewall, ", "Protection, ",
          "Memory, 1.9 GB of 7.5 GB", "Swap, ", "Operating system, Debian GNU/Linux 12 (bookworm).",
          "Kernel, 6.1.0-28-amd64 · x86_64."}) {
        EXPECT_TRUE(facts.contains(QString::fromUtf8(fact)))
            << fact << " in " << facts.toStdString();
    }
    // The tab before it is heard alone again.
    EXPECT_EQ(heardDescription(tabs->findChild<QWidget*>(QStringLiteral("segment1"))), "");

    // The keyboard leaves: a later visit hears the tab alone.
    QTest::keyClick(tabs, Qt::Key_Tab);
    ASSERT_TRUE(spinUntil([&] { return !tabs->hasFocus(); }));
    EXPECT_EQ(heardDescription(details), "");
}

TEST(ContainerFiguresHeardTest, AContainersFactsAndMetersAreHeardWithTheirTitlesAsThePageOpens) {
    const fernhold::Instant now = agentFixtureTime(1765700000);
    fernhold::Docker::Container cron;
    cron.name = "shop-cron-1";
    cron.image = "alpine:3.20";
    cron.project = "shop";
    cron.state = "exited";
    cron.exitCode = 1;
    cron.finishedAt = now - std::chrono::hours(1);
    cron.ports = std::vector<fernhold::Docker::Container::Port>{};
    cron.networks = std::vector<std::string>{"shop_default"};
    QWidget page;
    auto* column = new QVBoxLayout(&page);
    column->addWidget(new ContainerLists(cron, {}, now, &page));
    auto* meters = new ContainerMeters(&page);
    fernhold::Docker::Container web = cron;
    web.state = "running";
    web.cpu = 92;
    meters->update(web, 0);
    column->addWidget(meters);
    page.show();

    const QStringList heard = heardOpening(&page);
    EXPECT_THAT(
        lines(heard),
        Contains(AllOf(StartsWith("CONTAINER. Status, "), HasSubstr(". Restarts, None. "),
                       HasSubstr(". Exit code, 1, Stopped with an error. "),
                       HasSubstr(". Image, alpine:3.20. "), HasSubstr(". Compose project, shop."))))
        << heard.join('\n').toStdString();
    const std::vector<std::string> alone{"NETWORK. shop_default, Network.",
                                         "CPU, 92%, of the whole server. Memory, no data."};
    EXPECT_THAT(lines(heard), IsSupersetOf(alone)) << heard.join('\n').toStdString();
}

}  // namespace
}  // namespace corvane
