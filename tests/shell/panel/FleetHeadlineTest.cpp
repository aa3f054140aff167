#include "corvane/shell/panel/FleetHeadline.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "corvane/kit/Format.h"
#include "corvane/kit/RollingLabel.h"
#include "corvane/shell/panel/FleetCard.h"
#include "corvane/shell/panel/FleetHeadlineModel.h"
#include "support/Waiting.h"
#include "support/core/Fakes.h"
#include "support/ui/Heard.h"
#include "support/ui/Parts.h"
#include "support/ui/ServerFixtures.h"

namespace corvane {
namespace {

using fernhold::ServerStatus;
using fernhold::Severity;
using testing::cpuMetrics;
using testing::firing;
using testing::loadedData;
using testing::makeProject;
using testing::makeServer;
using testing::part;

/// The card's alert rows in order; rows it replaced are hidden at once and deleted later.
QList<QWidget*> alertRows(const FleetHeadline& card) {
    QList<QWidget*> shown;
    for (QWidget* row : card.findChildren<QWidget*>(QStringLiteral("alertRow"))) {
        if (!row->isHidden()) {
            shown.push_back(row);
        }
    }
    return shown;
}

/// The Snooze button of an alert row; null for none.
QPushButton* snoozeButton(const QWidget* row) {
    for (auto* button : row->findChildren<QPushButton*>()) {
        if (button->text() == "Snooze") {
            return button;
        }
    }
    return nullptr;
}

TEST(FleetHeadline, HeadlineTable) {
    struct Case {
        std::size_t servers, down, alerts;
        QString text;
    };
    const std::vector<Case> cases = {
        {1, 0, 0, "1 server running"},
        {0, 0, 0, "All 0 servers running"},
        {3, 0, 0, "All 3 servers running"},
        {1200, 0, 0, "All 1200 servers running"},
        {3, 1, 0, "1 not running"},
        {3, 2, 0, "2 not running"},
        {3, 0, 1, "1 alert"},
        {3, 0, 2, "2 alerts"},
        {3, 1, 2, "1 not running · 2 alerts"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fleetcard::headline(c.servers, c.down, c.alerts), c.text)
            << c.servers << " " << c.down << " " << c.alerts;
    }
}

TEST(FleetHeadline, TintTable) {
    EXPECT_EQ(fleetcard::tint(true, std::nullopt), ThemeColor::green);
    EXPECT_EQ(fleetcard::tint(true, Severity::info), ThemeColor::info);
    EXPECT_EQ(fleetcard::tint(false, Severity::critical), ThemeColor::red);
    EXPECT_EQ(fleetcard::tint(false, Severity::warning), ThemeColor::orange);
    EXPECT_EQ(fleetcard::tint(false, Severity::info), ThemeColor::info);
    EXPECT_EQ(fleetcard::tint(false, std::nullopt), ThemeColor::orange);
}

TEST(FleetHeadline, SummaryTable) {
    const Project p = makeProject("Shop");
    const ProjectData one = loadedData({makeServer(1, "a")});
    const ProjectData threeOneDown =
        loadedData({makeServer(1, "a"), makeServer(2, "b"), makeServer(3, "c", ServerStatus::off)});
    const ProjectData none = loadedData({});
    auto alert = [&](Severity severity, const std::string& id) {
        return ProjectAlert{p, firing(id, severity)};
    };
    struct Case {
        const char* what;
        std::vector<fleetcard::ProjectFigures> reporting;
        std::vector<ProjectAlert> alerts;
        bool shown;
        QString title;
        bool calm;
        ThemeColor tint;
        QString glyph;
        ThemeColor glyphColor;
    };
    const QString check = "checkmark.circle.fill";
    const QString bang = "exclamationmark.circle.fill";
    const std::vector<Case> cases = {
        {"nothing reported", {}, {}, false, "", true, ThemeColor::green, "", ThemeColor::green},
        {"one running",
         {fleetcard::figures(one)},
         {},
         true,
         "1 server running",
         true,
         ThemeColor::green,
         check,
         ThemeColor::green},
        {"no servers",
         {fleetcard::figures(none)},
         {},
         true,
         "All 0 servers running",
         true,
         ThemeColor::green,
         check,
         ThemeColor::green},
        {"one down",
         {fleetcard::figures(threeOneDown)},
         {},
         true,
         "1 not running",
         false,
         ThemeColor::orange,
         bang,
         ThemeColor::orange},
        {"info alerts only",
         {fleetcard::figures(one)},
         {alert(Severity::info, "a:1"), alert(Severity::info, "b:1")},
         true,
         "1 server running",
         true,
         ThemeColor::info,
         check,
         ThemeColor::green},
        {"down with info alerts",
         {fleetcard::figures(threeOneDown)},
         {alert(Severity::info, "a:1")},
         true,
         "1 not running",
         false,
         ThemeColor::info,
         bang,
         ThemeColor::info},
        {"warning and critical",
         {fleetcard::figures(one), fleetcard::figures(threeOneDown)},
         {alert(Severity::critical, "a:1"), alert(Severity::warning, "b:1")},
         true,
         "1 not running · 2 alerts",
         false,
         ThemeColor::red,
         bang,
         ThemeColor::red},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FleetHeadline::State state;
        state.reporting = c.reporting;
        state.alerts = c.alerts;
        state.scopeCount = 1;
        const auto look = FleetHeadline::look(state, false);
        EXPECT_EQ(look.shown, c.shown);
        if (!c.shown) {
            continue;
        }
        EXPECT_EQ(look.title, c.title);
        EXPECT_EQ(look.calm, c.calm);
        EXPECT_EQ(look.tint, c.tint);
        EXPECT_EQ(look.glyph, c.glyph);
        EXPECT_EQ(look.glyphColor, c.glyphColor);
        EXPECT_EQ(look.hasAlerts, !c.alerts.empty());
    }
}

TEST(FleetHeadline, AverageCPUUsesServersWithMetricsOnly) {
    ProjectData a = loadedData({makeServer(1, "a", ServerStatus::running, 2), makeServer(2, "b"),
                                makeServer(3, "stopped", ServerStatus::off)});
    a.metrics[1] = cpuMetrics({10, 80});  // 40 per core
    a.metrics[3] = cpuMetrics({20});      // a stopped server with a point counts
    ProjectData b = loadedData({makeServer(4, "c")});
    b.metrics[4] = cpuMetrics({});  // no points: not counted
    EXPECT_DOUBLE_EQ(*fleetcard::averageCPU({fleetcard::figures(a), fleetcard::figures(b)}), 30.0);
    EXPECT_EQ(fleetcard::averageCPU({fleetcard::figures(b)}), std::nullopt);

    FleetHeadline::State state;
    state.reporting = {fleetcard::figures(a), fleetcard::figures(b)};
    EXPECT_EQ(FleetHeadline::look(state, false).cpu, QString("30%"));
    state.reporting = {fleetcard::figures(b)};
    EXPECT_EQ(FleetHeadline::look(state, false).cpu, std::nullopt);
}

TEST(FleetHeadline, SubtitleNamesTheProjectUnlessItIsTheOneSelected) {
    const Project shop = makeProject("Shop");
    const Project other = makeProject("Other");
    const ProjectAlert alert{shop, firing("cpu:1", Severity::warning, "CPU", 0)};
    const QString started =
        "Started " + Format::shortTime(Format::localDateTime(testing::at(0)).time());
    EXPECT_EQ(fleetcard::subtitle(alert, 1, shop.id), started);
    EXPECT_EQ(fleetcard::subtitle(alert, 1, other.id), "Shop · " + started);
    EXPECT_EQ(fleetcard::subtitle(alert, 2, shop.id), "Shop · " + started);
    EXPECT_EQ(fleetcard::subtitle(alert, 1, std::nullopt), "Shop · " + started);
    EXPECT_TRUE(started.endsWith("M"));  // en_US short time
}

std::vector<ProjectAlert> alerts(const Project& p, int count) {
    std::vector<ProjectAlert> out;
    for (int i = 0; i < count; ++i) {
        out.push_back(ProjectAlert{
            p, firing("sustainedCPU:" + std::to_string(i + 1), Severity::warning, "High CPU")});
    }
    return out;
}

TEST(FleetHeadline, AlertRowsAndShowMore) {
    const Project p = makeProject("Shop");
    const ProjectData data = loadedData({makeServer(1, "a")});
    struct Case {
        int alerts;
        bool expanded;
        std::size_t rows;
        std::optional<QString> toggle;
    };
    const std::vector<Case> cases = {
        {0, false, 0, std::nullopt},
        {2, false, 2, std::nullopt},
        {2, true, 2, std::nullopt},
        {3, false, 2, QString("Show 1 more")},
        {5, false, 2, QString("Show 3 more")},
        {5, true, 5, QString("Show less")},
    };
    for (const auto& c : cases) {
        FleetHeadline::State state;
        state.reporting = {fleetcard::figures(data)};
        state.alerts = alerts(p, c.alerts);
        const auto look = FleetHeadline::look(state, c.expanded);
        EXPECT_EQ(look.rows.size(), c.rows) << c.alerts << " " << c.expanded;
        EXPECT_EQ(look.toggle, c.toggle) << c.alerts << " " << c.expanded;
    }
}

class HeadlineFakeModel final : public FleetHeadlineModel {
public:
    std::vector<Project> scope() const override { return scope_; }
    std::optional<QUuid> selectedID() const override { return std::nullopt; }
    const ProjectData* data(const QUuid& project) const override {
        auto found = data_.find(project);
        return found == data_.end() ? nullptr : &found->second;
    }
    std::vector<ProjectAlert> alerts() const override { return alerts_; }
    std::optional<fernhold::Decimal> monthToDate() const override { return monthToDate_; }
    QString currency() const override { return QStringLiteral("EUR"); }
    void snooze(const ProjectAlert& alert) override {
        snoozed.push_back(alert.alert.id);
        if (snoozeHides) {
            std::erase_if(alerts_,
                          [&alert](const ProjectAlert& one) { return one.id() == alert.id(); });
            Q_EMIT changed();
        }
    }

    std::vector<Project> scope_;
    std::map<QUuid, ProjectData> data_;
    std::vector<ProjectAlert> alerts_;
    std::optional<fernhold::Decimal> monthToDate_;
    std::vector<std::string> snoozed;
    /// A snooze hides the alert at once, as the monitor's does.
    bool snoozeHides = false;
};

TEST(FleetHeadline, WidgetShowsMoreOnClickAndKeepsThatState) {
    const Project p = makeProject("Shop");
    HeadlineFakeModel model;
    model.scope_ = {p};
    model.data_[p.id] = loadedData({makeServer(1, "a")});
    model.alerts_ = alerts(p, 5);
    model.alerts_[0].alert.title = "<b>x</b>";
    FleetHeadline card;
    card.bind(model);
    card.resize(360, card.sizeHint().height());
    card.show();
    EXPECT_EQ(alertRows(card).size(), 2);
    ASSERT_TRUE(part<QPushButton>(card, "alertToggle")->isVisibleTo(&card));
    EXPECT_EQ(part<QPushButton>(card, "alertToggle")->text(), "Show 3 more");
    // A screen reader hears the button and that the list is folded.
    EXPECT_EQ(testing::heard(part<QPushButton>(card, "alertToggle")),
              (testing::Heard{"Show 3 more", "button", "collapsed"}));

    // Network texts stay plain.
    const auto labels = alertRows(card)[0]->findChildren<QLabel*>();
    bool found = false;
    for (QLabel* label : labels) {
        if (label->text() == "<b>x</b>") {
            found = true;
            EXPECT_EQ(label->textFormat(), Qt::PlainText);
        }
    }
    EXPECT_TRUE(found);

    // Rows added to a card on screen show once the event loop turns.
    part<QPushButton>(card, "alertToggle")->click();
    ASSERT_TRUE(testing::spinUntil([&] { return alertRows(card).size() == 5; }));
    EXPECT_EQ(part<QPushButton>(card, "alertToggle")->text(), "Show less");
    EXPECT_EQ(testing::heard(part<QPushButton>(card, "alertToggle")),
              (testing::Heard{"Show less", "button", "expanded"}));

    // Fewer than three: every row, no button, whatever was expanded.
    model.alerts_.resize(2);
    Q_EMIT model.changed();
    ASSERT_TRUE(testing::spinUntil([&] { return alertRows(card).size() == 2; }));
    EXPECT_FALSE(part<QPushButton>(card, "alertToggle")->isVisibleTo(&card));
    // Three again: the list opens as it was left.
    model.alerts_ = alerts(p, 3);
    Q_EMIT model.changed();
    EXPECT_TRUE(testing::spinUntil([&] { return alertRows(card).size() == 3; }));
}

TEST(FleetHeadline, ClicksOpenAndSnooze) {
    const Project p = makeProject("Shop");
    HeadlineFakeModel model;
    model.scope_ = {p};
    model.data_[p.id] = loadedData({makeServer(1, "a")});
    model.alerts_ = alerts(p, 1);
    model.alerts_.push_back(ProjectAlert{p, firing("budget", Severity::warning, "Budget")});
    model.alerts_.back().alert.kind = fernhold::RuleKind::budget;
    FleetHeadline card;
    card.bind(model);
    card.resize(360, card.sizeHint().height());
    QSignalSpy opened(&card, &FleetHeadline::open);
    QSignalSpy snoozed(&card, &FleetHeadline::snoozeRequested);

    QPushButton* snooze = snoozeButton(alertRows(card)[1]);
    ASSERT_NE(snooze, nullptr);
    EXPECT_EQ(snooze->toolTip(), "Hide this for 24 hours");
    snooze->click();
    ASSERT_EQ(snoozed.size(), 1);
    EXPECT_EQ(snoozed[0][0].value<ProjectAlert>().alert.id, "budget");

    // The text block of a server's alert has a tooltip; a project-wide alert's has none.
    EXPECT_EQ(part(*alertRows(card)[0], "alertText")->toolTip(), "Open the server");
    EXPECT_EQ(part(*alertRows(card)[1], "alertText")->toolTip(), "");
    EXPECT_EQ(opened.size(), 0);

    // A click on the text opens, even for a project-wide alert.
    QLabel* title = nullptr;
    for (QLabel* label : alertRows(card)[1]->findChildren<QLabel*>()) {
        if (label->text() == "Budget") {
            title = label;
        }
    }
    ASSERT_NE(title, nullptr);
    QTest::mouseClick(title, Qt::LeftButton);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0][0].value<ProjectAlert>().alert.id, "budget");
}

TEST(FleetHeadline, NothingReportedTakesNoRoom) {
    HeadlineFakeModel model;
    FleetHeadline card;
    card.bind(model);
    card.show();
    EXPECT_EQ(card.sizeHint().height(), 0);
    const Project p = makeProject("Shop");
    model.scope_ = {p};
    model.data_[p.id] = loadedData({makeServer(1, "a")});
    model.monthToDate_ = fernhold::Decimal(12);
    Q_EMIT model.changed();
    ASSERT_TRUE(testing::spinUntil(
        [&] { return part<QLabel>(card, "headlineTitle")->text() == "1 server running"; }));
    EXPECT_GT(card.sizeHint().height(), 20);
    EXPECT_EQ(part<QLabel>(card, "headlineTitle")->text(), "1 server running");
    EXPECT_EQ(part<RollingLabel>(card, "costValue")->value(), QString("€12"));
}

TEST(FleetHeadline, BoundCardReadsItsModelFollowsItAndSnoozesThroughIt) {
    const Project shop = makeProject("Shop");
    const Project lab = makeProject("Lab");
    HeadlineFakeModel model;
    model.scope_ = {shop, lab};
    model.data_[shop.id] = loadedData({makeServer(1, "a"), makeServer(2, "b")});
    // A project whose first poll has not ended counts for nothing.
    model.data_[lab.id] = ProjectData{};
    model.data_[lab.id].servers = {makeServer(3, "c")};
    model.alerts_ = alerts(shop, 1);
    model.monthToDate_ = fernhold::Decimal(12);

    FleetHeadline card;
    card.bind(model);
    card.show();
    EXPECT_TRUE(part(card, "headlineCard")->isVisibleTo(&card));
    EXPECT_EQ(part<QLabel>(card, "headlineTitle")->text(), fleetcard::headline(2, 0, 1));
    EXPECT_TRUE(part(card, "costFigure")->isVisibleTo(&card));
    EXPECT_EQ(part<RollingLabel>(card, "costValue")->value(),
              Format::currency(fernhold::Decimal(12), "EUR", 0));
    ASSERT_EQ(alertRows(card).size(), 1);
    EXPECT_EQ(part(*alertRows(card)[0], "alertSubtitle")->accessibleName().startsWith("Shop"),
              true);

    QPushButton* snooze = snoozeButton(alertRows(card)[0]);
    ASSERT_NE(snooze, nullptr);
    snooze->click();
    EXPECT_EQ(model.snoozed, std::vector<std::string>{"sustainedCPU:1"});

    // A change of the model shows once the event loop turns.
    model.alerts_.clear();
    model.monthToDate_.reset();
    Q_EMIT model.changed();
    EXPECT_TRUE(testing::spinUntil([&] { return alertRows(card).empty(); }));
    EXPECT_FALSE(part(card, "costFigure")->isVisibleTo(&card));
    EXPECT_EQ(part<QLabel>(card, "headlineTitle")->text(), fleetcard::headline(2, 0, 0));
}

/// Snoozed by keys, an alert goes with its row; the keyboard moves on to what stays, and what went
/// is heard once, as an answer, by its title, then the headline the card shows now; not again
/// when the panel next opens. A snooze that hides nothing (its project has no poller) claims
/// nothing: only the headline is heard.
TEST(FleetHeadline, ASnoozeIsHeardByWhatWentAndTheHeadlineTheCardShowsAfterIt) {
    const Project shop = makeProject("Shop");
    HeadlineFakeModel model;
    model.scope_ = {shop};
    model.data_[shop.id] = loadedData({makeServer(1, "a"), makeServer(2, "b")});
    model.alerts_ = alerts(shop, 2);
    FleetHeadline card;
    card.bind(model);
    card.show();
    card.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&card, testing::patienceMs));
    auto* title = part<QLabel>(card, "headlineTitle");
    const auto firstSnooze = [&card]() -> QPushButton* {
        const QList<QWidget*> rows = alertRows(card);
        return rows.empty() ? nullptr : snoozeButton(rows.front());
    };
    const auto echo = [&card] { return card.findChild<QWidget*>(QStringLiteral("answerEcho")); };
    EXPECT_EQ(echo(), nullptr) << "nothing is told before a snooze";

    for (const QString& after : {fleetcard::headline(2, 0, 2), fleetcard::headline(2, 0, 1),
                                 fleetcard::headline(2, 0, 0)}) {
        SCOPED_TRACE(after.toStdString());
        const bool hides = model.snoozeHides;
        const QString went = QStringLiteral("Hidden for 24 hours: %1. ")
                                 .arg(QString::fromStdString(model.alerts_.front().alert.title));
        QPushButton* snooze = firstSnooze();
        ASSERT_NE(snooze, nullptr);
        snooze->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(testing::spinUntil([snooze] { return snooze->hasFocus(); }));
        QTest::keyClick(snooze, Qt::Key_Return);
        const QString heard = (hides ? went : QString()) + after;
        ASSERT_TRUE(testing::spinUntil([&] {
            return echo() != nullptr && testing::heardAnswer(echo()) == heard;
        })) << (echo() != nullptr ? testing::heardAnswer(echo()).toStdString() : "no answer");
        EXPECT_EQ(title->text(), after);
        EXPECT_TRUE(echo()->size().isEmpty()) << "the answer draws nothing of its own";
        model.snoozeHides = true;
    }
    EXPECT_EQ(model.snoozed.size(), 3u);

    // The panel closes and opens again: the answer is not heard again.
    card.hide();
    card.show();
    EXPECT_EQ(testing::heardAnswer(echo()), "(not shown)");
}

/// The data pointers a card read last belong to that read: a poll since may have freed them, and
/// showing more alerts reads the model again instead.
TEST(FleetHeadline, ShowingMoreReadsTheModelAgainNotTheDataItReadBefore) {
    const Project shop = makeProject("Shop");
    HeadlineFakeModel model;
    model.scope_ = {shop};
    model.data_[shop.id] = loadedData({makeServer(1, "a"), makeServer(2, "b")});
    model.alerts_ = alerts(shop, 3);
    FleetHeadline card;
    card.bind(model);
    card.show();
    EXPECT_EQ(part<QLabel>(card, "headlineTitle")->text(), fleetcard::headline(2, 0, 3));

    // A poll swaps in new data and the card is told; before its refresh runs the user shows
    // more. (The old data stays alive here, so that reading it would show, not crash.)
    auto previous = model.data_.extract(shop.id);
    model.data_[shop.id] = loadedData(
        {makeServer(1, "a"), makeServer(2, "b"), makeServer(3, "c", fernhold::ServerStatus::off)});
    Q_EMIT model.changed();
    part<QPushButton>(card, "alertToggle")->click();
    EXPECT_EQ(part<QLabel>(card, "headlineTitle")->text(), fleetcard::headline(3, 1, 3));
    EXPECT_TRUE(testing::spinUntil([&] { return alertRows(card).size() == 3; }));
}

// The toggle's new text is not said while it has the keyboard: the alerts it brought are told as
// an answer, in the words they read, the keyboard staying on it; folding them tells nothing.
TEST(FleetHeadline, TheAlertsShowMoreBringsAreHeardAsTheyShow) {
    const Project shop = makeProject("Shop");
    HeadlineFakeModel model;
    model.scope_ = {shop};
    model.data_[shop.id] = loadedData({makeServer(1, "a")});
    model.alerts_ = alerts(shop, 4);
    for (std::size_t i = 0; i < model.alerts_.size(); ++i) {
        model.alerts_[i].alert.title = "Alert " + std::to_string(i + 1);
    }
    FleetHeadline card;
    card.bind(model);
    card.show();
    card.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&card, testing::patienceMs));
    auto* toggle = part<QPushButton>(card, "alertToggle");
    auto* inCard = part<QWidget>(card, "headlineCard");
    toggle->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(testing::spinUntil([toggle] { return toggle->hasFocus(); }));
    QTest::keyClick(toggle, Qt::Key_Return);
    ASSERT_TRUE(testing::spinUntil([&] { return alertRows(card).size() == 4; }));
    QStringList brought;
    for (QWidget* row : alertRows(card).mid(2)) {
        brought << part<QWidget>(*row, "alertText")->accessibleName();
    }
    ASSERT_EQ(brought.size(), 2);
    EXPECT_TRUE(brought[0].startsWith("Alert 3, ")) << brought[0].toStdString();
    EXPECT_EQ(testing::heardEcho(inCard), brought.join('\n'));
    EXPECT_TRUE(toggle->hasFocus());

    QTest::keyClick(toggle, Qt::Key_Return);
    ASSERT_TRUE(testing::spinUntil([&] { return alertRows(card).size() == 2; }));
    EXPECT_EQ(testing::heardEcho(inCard), brought.join('\n')) << "nothing new is told";
}

/// A poll swaps in new data and frees the old before the card's folded refresh runs, and the
/// memory it lay in takes other contents. The card keeps values of its own from its last read:
/// until its refresh it repaints them, whatever the freed memory holds now, and after it shows
/// the new data. (Under the sanitizer build a read through the freed data fails here.)
TEST(FleetHeadline, APollThatFreesTheDataLeavesTheCardItsOwnValues) {
    const Project shop = makeProject("Shop");
    HeadlineFakeModel model;
    model.scope_ = {shop};
    model.data_[shop.id] = loadedData({makeServer(1, "a"), makeServer(2, "b")});
    model.data_[shop.id].metrics[1] = cpuMetrics({40});
    model.alerts_ = alerts(shop, 3);
    FleetHeadline card;
    card.bind(model);
    card.show();
    const auto title = [&card] { return part<QLabel>(card, "headlineTitle")->text(); };
    ASSERT_EQ(title(), fleetcard::headline(2, 0, 3));

    // The read data is overwritten where it lies, then freed; the new data is elsewhere.
    model.data_[shop.id] = loadedData({makeServer(9, "z", ServerStatus::off)});
    model.data_.erase(shop.id);
    model.data_[shop.id] =
        loadedData({makeServer(1, "a"), makeServer(2, "b"), makeServer(3, "c", ServerStatus::off)});
    Q_EMIT model.changed();
    // Before the refresh: a change of palette applies the card's look again, and it paints.
    QPalette darker = card.palette();
    darker.setColor(QPalette::Window, darker.color(QPalette::Window).darker(150));
    card.setPalette(darker);
    EXPECT_FALSE(card.grab().isNull());
    EXPECT_EQ(title(), fleetcard::headline(2, 0, 3));

    // The refresh reads the new data; showing more reads nothing the card kept.
    EXPECT_TRUE(testing::spinUntil([&] { return title() == fleetcard::headline(3, 1, 3); }));
    part<QPushButton>(card, "alertToggle")->click();
    EXPECT_TRUE(testing::spinUntil([&] { return alertRows(card).size() == 3; }));
    EXPECT_EQ(title(), fleetcard::headline(3, 1, 3));
    EXPECT_FALSE(card.grab().isNull());
}

/// The figures the card keeps of a project: its servers, those not running, and the newest CPU
/// value of each server with metrics.
TEST(FleetHeadline, FiguresCountServersDownAndNewestCPU) {
    ProjectData data = loadedData({makeServer(1, "a", ServerStatus::running, 2),
                                   makeServer(2, "b", ServerStatus::off), makeServer(3, "c")});
    data.metrics[1] = cpuMetrics({10, 80});
    data.metrics[3] = cpuMetrics({});
    const fleetcard::ProjectFigures figures = fleetcard::figures(data);
    EXPECT_EQ(figures.servers, 3u);
    EXPECT_EQ(figures.down, 1u);
    EXPECT_EQ(figures.cpu, std::vector<double>{40.0});
    EXPECT_EQ(fleetcard::figures(ProjectData{}), fleetcard::ProjectFigures{});
}

}  // namespace
}  // namespace corvane
