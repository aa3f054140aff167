// The agent view kit: usage bar widths, notices and their copy feedback, info rows and lists,
// section titles; grabs of every piece in light and dark.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest/QTest>

#include <cmath>
#include <limits>

#include "corvane/agentui/AgentNotice.h"
#include "corvane/agentui/CompactLabelStyle.h"
#include "corvane/agentui/IconTile.h"
#include "corvane/agentui/InfoList.h"
#include "corvane/agentui/NoticeKinds.h"
#include "corvane/agentui/SectionTitle.h"
#include "corvane/agentui/UsageBar.h"
#include "corvane/kit/ElidedLabel.h"
#include "corvane/kit/Theme.h"
#include "support/Waiting.h"
#include "support/ui/Parts.h"
#include "support/ui/SettingsFixture.h"
#include "support/ui/Settle.h"

namespace corvane::testing {
namespace {

// Builds the small widgets of the agent views directly and checks what they compute, show and do.
// Most tests reach a widget's inner parts by object name through part or findPart and compare
// their texts, sizes or effects. Where a list has to be laid out, waitUntilSettled comes before
// heights, dividers and shortened texts are read. The clipboard and the Qt message handler belong
// to the whole process, so the tests that use them set a known state first. The last test puts the
// pieces on one page and grabs it in both appearances.
TEST(AgentKit, UsageBarFillsItsShareAndNeverLessThanAStub) {
    struct Case {
        double fraction;
        double width;
        double fill;
    };
    // Zero, a negative share, NaN and 0.01 of 100, which would be 1, come out at the least fill of
    // 3. A share of 1.2 stops at the full 100, and infinity at the full 80.
    const Case cases[] = {
        {0, 100, 3},
        {-1, 100, 3},
        {std::numeric_limits<double>::quiet_NaN(), 100, 3},
        {1.2, 100, 100},
        {0.5, 100, 50},
        {0.01, 100, 3},
        {std::numeric_limits<double>::infinity(), 80, 80},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(UsageBar::fillWidth(c.fraction, c.width), c.fill) << c.fraction;
    }

    // Drawn: the fill of a half bar ends in the middle.
    UsageBar bar(0.5, [] { return QColor(255, 0, 0); });
    // At 100 wide a half bar is filled up to x = 50, so the probes at 25 and 75 lie well clear of
    // that edge on either side.
    bar.resize(100, UsageBar::height);
    const QImage image = bar.grab().toImage();
    // The grab is measured in device pixels, so logical points are multiplied by the ratio: at a
    // ratio of 2, x = 25 is read at pixel 50 and y = 2 at pixel 4.
    const qreal dpr = image.devicePixelRatio();
    const int y = static_cast<int>(2 * dpr);
    EXPECT_EQ(image.pixelColor(static_cast<int>(25 * dpr), y).red(), 255);
    EXPECT_NE(image.pixelColor(static_cast<int>(75 * dpr), y), QColor(255, 0, 0));
}

TEST(AgentKit, NoticeButtonsComeActionFirstAndOnlyWhenGiven) {
    // The action's lambda counts here by reference, so the counter is declared before the notice
    // and outlives it.
    int runs = 0;
    AgentNotice both(AgentNotice::Kind::problem, QStringLiteral("The agent is not reachable."),
                     AgentNotice::Action{QStringLiteral("Retry"), [&] { ++runs; }},
                     QStringLiteral("curl -s <b>x</b> | sh"));
    // The order of the buttons is read from their indexes in the layout, which needs neither a
    // shown window nor a layout pass.
    auto* row = qobject_cast<QHBoxLayout*>(both.layout());
    ASSERT_NE(row, nullptr);
    auto* action = findPart<QAbstractButton>(both, "noticeAction");
    auto* copy = findPart<QAbstractButton>(both, "noticeCopy");
    ASSERT_NE(action, nullptr);
    ASSERT_NE(copy, nullptr);
    EXPECT_LT(row->indexOf(action), row->indexOf(copy));
    EXPECT_EQ(row->indexOf(copy), row->count() - 1);
    EXPECT_EQ(action->text(), QStringLiteral("Retry"));
    EXPECT_EQ(copy->text(), QStringLiteral("Copy command"));
    // The command is shown as it is, never read as markup.
    EXPECT_TRUE(copy->toolTip().contains(QStringLiteral("curl -s &lt;b&gt;x&lt;/b&gt; | sh")));
    // A QLabel guesses its format by default and would render a message that looks like markup;
    // the plain format rules that out.
    EXPECT_EQ(both.textLabel()->textFormat(), Qt::PlainText);
    QTest::mouseClick(action, Qt::LeftButton);
    EXPECT_EQ(runs, 1);

    // With both optionals empty the lookups must give null, so the buttons are absent and not
    // merely without text.
    AgentNotice bare(AgentNotice::Kind::info, QStringLiteral("Text"), std::nullopt, std::nullopt);
    EXPECT_EQ(findPart<QAbstractButton>(bare, "noticeAction"), nullptr);
    EXPECT_EQ(findPart<QAbstractButton>(bare, "noticeCopy"), nullptr);
    EXPECT_EQ(noticekinds::symbolOf(AgentNotice::Kind::info), QStringLiteral("info.circle.fill"));
    EXPECT_EQ(noticekinds::symbolOf(AgentNotice::Kind::warning),
              QStringLiteral("exclamationmark.triangle.fill"));
    EXPECT_EQ(noticekinds::colorOf(AgentNotice::Kind::warning), Theme::orange());
}

TEST(AgentKit, CopyingTwiceResetsFromTheFirstClick) {
    AgentNotice notice(AgentNotice::Kind::warning, QStringLiteral("Install the agent."),
                       std::nullopt, QStringLiteral("sudo install-agent"));
    auto* copy = part<QAbstractButton>(notice, "noticeCopy");
    ASSERT_NE(copy, nullptr);
    // A different text is put on the clipboard before each click, so a match afterwards proves
    // that this click wrote the command. Without "between", the second check would pass on what
    // the first click left.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    QTest::mouseClick(copy, Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("sudo install-agent"));
    QGuiApplication::clipboard()->setText(QStringLiteral("between"));
    QTest::mouseClick(copy, Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("sudo install-agent"));
    EXPECT_EQ(copy->text(), QStringLiteral("Copied"));

    // Each click leaves a timer of its own under the notice instead of restarting an earlier one,
    // hence two. Children are listed in the order they were added, so the front one is taken as
    // the first click's.
    const auto resets = notice.findChildren<QTimer*>(QStringLiteral("copiedReset"));
    ASSERT_EQ(resets.size(), 2);
    for (QTimer* reset : resets) {
        EXPECT_TRUE(reset->isActive());
        EXPECT_EQ(reset->interval(), AgentNotice::copiedMilliseconds);
    }
    // The first click's reset turns the button back although a second click came later.
    QTimer* first = resets.front();
    // An interval of 0 fires at the next pass of the event loop, which spares the test the real
    // delay of copiedMilliseconds.
    first->setInterval(0);
    first->start();
    ASSERT_TRUE(spinUntil([&] { return copy->text() == QStringLiteral("Copy command"); }));
    // The second one later leaves the button as the first one turned it back.
    QPointer<QTimer> second = resets.back();
    // The button already reads "Copy command", so its text cannot tell when this timer has fired.
    // The QPointer can: it turns null once the timer is deleted, where a raw pointer would dangle.
    second->setInterval(0);
    second->start();
    ASSERT_TRUE(spinUntil([&] { return second.isNull(); }));
    EXPECT_EQ(copy->text(), QStringLiteral("Copy command"));
}

TEST(AgentKit, InfoRowsShowDetailOnlyWhenNotEmptyAndTheListHidesTheFirstDivider) {
    InfoList list;
    // The three rows cover the optional detail: a text, a string that is set but empty, and none
    // at all. The last argument is the monospaced flag, set for the middle row alone.
    auto* withDetail = new InfoRow(
        QStringLiteral("cpu"), [] { return Theme::green(); }, QStringLiteral("nginx"),
        QStringLiteral("Up 2 h"), QStringLiteral("nginx:1.27"), false);
    auto* emptyDetail = new InfoRow(
        QStringLiteral("cpu"), [] { return Theme::green(); }, QStringLiteral("redis"),
        QStringLiteral("Up"), QString(), true);
    auto* noDetail = new InfoRow(
        QStringLiteral("cpu"), [] { return Theme::green(); }, QStringLiteral("db"),
        QStringLiteral("Up"), std::nullopt, false);
    list.addRow(withDetail);
    list.addRow(emptyDetail);
    list.addRow(noDetail);
    list.resize(320, 200);
    list.show();
    waitUntilSettled(list);
    // isHidden tells whether the label itself was hidden, whatever its ancestors do. The lookups
    // below still find a label in the rows without detail, so it exists there but takes no room,
    // which makes those rows lower.
    EXPECT_FALSE(part(*withDetail, "infoDetail")->isHidden());
    EXPECT_EQ(part<ElidedLabel>(*withDetail, "infoDetail")->text(), QStringLiteral("nginx:1.27"));
    EXPECT_EQ(part<QLabel>(*withDetail, "infoValue")->text(), QStringLiteral("Up 2 h"));
    EXPECT_TRUE(part(*emptyDetail, "infoDetail")->isHidden());
    EXPECT_TRUE(part(*noDetail, "infoDetail")->isHidden());
    EXPECT_GT(withDetail->height(), emptyDetail->height());
    EXPECT_FALSE(withDetail->showsDivider());
    EXPECT_TRUE(emptyDetail->showsDivider());
    EXPECT_TRUE(noDetail->showsDivider());
    EXPECT_TRUE(part<ElidedLabel>(*withDetail, "infoTitle")->isSelectable());

    // Hiding the first row hands the missing divider to the next one.
    withDetail->hide();
    waitUntilSettled(list);
    EXPECT_FALSE(emptyDetail->showsDivider());

    // A long title is shortened in the middle.
    auto* longRow = new InfoRow(
        QStringLiteral("cpu"), [] { return Theme::green(); },
        QString(200, QLatin1Char('a')) + QStringLiteral("END"), QStringLiteral("v"), std::nullopt,
        false);
    // 203 characters cannot fit into a list 320 wide, so this title has to be shortened. text()
    // must keep the full string, while shownText() gives the shortened one.
    list.addRow(longRow);
    waitUntilSettled(list);

    EXPECT_EQ(part<ElidedLabel>(*longRow, "infoTitle")->text(),
              QString(200, QLatin1Char('a')) + QStringLiteral("END"));
    const QString shown = part<ElidedLabel>(*longRow, "infoTitle")->shownText();
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    // "END" is still there after the ellipsis, so the cut lies before the end of the title.
    EXPECT_TRUE(shown.endsWith(QStringLiteral("END"))) << shown.toStdString();
}

/// Warnings Qt writes while the test lives.
std::vector<QString>& agentKitWarnings() {
    // Qt takes the message handler as a plain function pointer, so its lambda can capture nothing
    // and reaches the list through this function. The list outlives a test, which is why the test
    // clears it first.
    static std::vector<QString> warnings;
    return warnings;
}

TEST(AgentKit, AMonospacedRowIsFixedPitchAtTheTitleSizeAndBuiltWithoutWarnings) {
    agentKitWarnings().clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
            agentKitWarnings().push_back(text);
        });
    // The checks in this loop are EXPECTs, which do not return early; an ASSERT could leave the
    // test with its handler still installed.
    for (const bool monospaced : {true, false}) {
        SCOPED_TRACE(monospaced ? "monospaced" : "proportional");
        InfoRow row(
            QStringLiteral("folder"), [] { return Theme::secondary(); },
            QStringLiteral("/var/lib/docker"), QStringLiteral("12 GB"), std::nullopt, monospaced);
        // QFontInfo describes the font that was really matched, not the one asked for, so a
        // missing fixed pitch family shows up here.
        const QFontInfo title(part<QLabel>(row, "infoTitle")->font());
        EXPECT_EQ(title.pixelSize(), 13);
        if (monospaced) {
            EXPECT_TRUE(title.fixedPitch()) << title.family().toStdString();
        }
    }
    // The former handler is back before the collected texts are reported, so nothing written from
    // here on lands in the list while it is being read.
    qInstallMessageHandler(previous);
    for (const QString& warning : agentKitWarnings()) {
        ADD_FAILURE() << warning.toStdString();
    }
}

TEST(AgentKit, SectionTitleIsUpperCase) {
    SectionTitle title(QStringLiteral("Volumes"));
    EXPECT_EQ(title.text(), QStringLiteral("VOLUMES"));
    // A default QMargins is zero on all four sides, so the title leaves its spacing to the layout
    // around it.
    EXPECT_EQ(title.contentsMargins(), QMargins());
}

TEST(AgentKit, GrabsOfEveryPiece) {
    // The widgets below are made without a parent; the page's layout gives them the page as
    // parent, and they are deleted with it.
    QWidget page;
    auto* column = new QVBoxLayout(&page);
    column->setContentsMargins(0, 12, 0, 12);
    column->setSpacing(10);
    column->addWidget(new SectionTitle(QStringLiteral("Volumes")));
    column->addWidget(new AgentNotice(
        AgentNotice::Kind::problem,
        QStringLiteral("The agent did not answer. It may be stopped, or a firewall may block its "
                       "port from your computer."),
        AgentNotice::Action{QStringLiteral("Retry"), [] {}}, QStringLiteral("systemctl status")));
    column->addWidget(new AgentNotice(AgentNotice::Kind::warning, QStringLiteral("A warning."),
                                      std::nullopt, std::nullopt));
    column->addWidget(new AgentNotice(AgentNotice::Kind::info, QStringLiteral("Some info."),
                                      std::nullopt, QStringLiteral("echo hi")));
    auto* tiles = new QHBoxLayout;
    tiles->addWidget(new IconTile(
        QStringLiteral("cpu"), [] { return Theme::green(); }, 24));
    tiles->addWidget(new IconTile(
        QStringLiteral("bolt"), [] { return Theme::orange(); }, 36));
    tiles->addWidget(new CompactLabelStyle(QStringLiteral("memorychip"), QStringLiteral("Memory"),
                                           Theme::font(11), [] { return Theme::secondary(); }));
    tiles->addStretch();
    // Widgets in the nested row get the page as their parent at this step; until then the row has
    // no widget to hand them to.
    column->addLayout(tiles);
    auto* list = new InfoList;
    list->addRow(new InfoRow(
        QStringLiteral("shippingbox"), [] { return Theme::green(); }, QStringLiteral("web"),
        QStringLiteral("Up 3 h"), QStringLiteral("nginx:1.27"), false));
    list->addRow(new InfoRow(
        QStringLiteral("network"), [] { return Theme::info(); }, QStringLiteral("10.0.0.2:5432"),
        QStringLiteral("tcp"), std::nullopt, true));
    column->addWidget(list);
    // One ordinary fill and one empty bar, which still draws its stub.
    column->addWidget(new UsageBar(0.62, [] { return Theme::orange(); }));
    column->addWidget(new UsageBar(0, [] { return Theme::green(); }));
    // The stretch takes the height left over in the 520 of the grab, so the pieces are not pulled
    // apart.
    column->addStretch();
    const auto grabs = grabLightAndDark(page, QSize(380, 520), QStringLiteral("agent-kit"));
    ASSERT_EQ(grabs.size(), 2u);
    // The point (5, 5) lies in the top margin of 12, where no piece is drawn, so it compares the
    // bare backgrounds of the two appearances.
    EXPECT_NE(grabs[0].pixelColor(5, 5), grabs[1].pixelColor(5, 5));
}

}  // namespace
}  // namespace corvane::testing
