// The uptime card: its texts as tables, and the card over a timeline.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QtTest/QTest>

#include <chrono>
#include <map>
#include <optional>
#include <vector>

#include "corvane/detail/UptimeCard.h"
#include "corvane/detail/UptimeTexts.h"
#include "corvane/kit/RollingLabel.h"
#include "corvane/kit/Tip.h"
#include "fernhold/engine/UptimeHistory.h"
#include "support/Waiting.h"
#include "support/ui/AppearanceGrabs.h"
#include "support/ui/Parts.h"
#include "support/ui/Settle.h"

namespace corvane::testing {
namespace {

/// The card's span buttons, "24h" then "30d".
QList<QAbstractButton*> uptimeSpanButtons(const UptimeCard& card) {
    // Stays empty when the card has no part of that name, so callers check the size before they
    // index into it.
    QList<QAbstractButton*> buttons;
    QWidget* spans = part(card, "uptimeSpans");
    if (spans == nullptr) {
        return buttons;
    }
    // Goes by the layout, so the buttons come in the order in which they are laid out.
    for (int i = 0; i < spans->layout()->count(); ++i) {
        // An item that holds no widget gives null, and the cast passes null on, so spacers and
        // widgets that are not buttons are skipped.
        if (auto* button = qobject_cast<QAbstractButton*>(spans->layout()->itemAt(i)->widget())) {
            buttons.append(button);
        }
    }
    return buttons;
}

using fernhold::UptimeEntry;
using fernhold::UptimeSource;
using fernhold::UptimeState;
using CardSpan = UptimeCard::Span;
using BarStates = UptimeStrip::States;

/// 2027-01-15 15:27:00 UTC (the tests run in UTC).
const fernhold::Instant cardNow = fernhold::Instant(std::chrono::seconds(1'800'025'200 + 27 * 60));

// Builds a row of bars, the running ones first and the others after them. No value for otherState
// means bars without data: cardStates(12, 12, std::nullopt) is half a day recorded as up and half
// unrecorded.
BarStates cardStates(int up, int other, std::optional<UptimeState> otherState) {
    BarStates states(static_cast<std::size_t>(up), UptimeState::up);
    states.insert(states.end(), static_cast<std::size_t>(other), otherState);
    return states;
}

// The percentage is running plus alert periods over the recorded ones, to one decimal. 23 of 24 is
// 95.83, shown as 95.8%, and 2 of 3 gives 66.7%. Periods without data leave the division
// altogether, so 12 up out of 12 recorded is 100%. With nothing recorded there is no value at all,
// which differs from the 0% of a day switched off.
TEST(UptimeCardTextTest, PercentCountsRunningAndAlertPeriodsOfTheRecordedOnes) {
    struct Case {
        const char* name;
        BarStates states;
        std::optional<QString> percent;
    };
    for (const Case& c : {
             Case{"23 up, 1 down", cardStates(23, 1, UptimeState::down), "95.8%"},
             Case{"23 up, 1 alert", cardStates(23, 1, UptimeState::alert), "100%"},
             Case{"all up", cardStates(24, 0, std::nullopt), "100%"},
             Case{"all off", cardStates(0, 24, UptimeState::off), "0%"},
             Case{"12 of 24 recorded, all up", cardStates(12, 12, std::nullopt), "100%"},
             Case{"2 up, 1 off", cardStates(2, 1, UptimeState::off), "66.7%"},
             Case{"none recorded", cardStates(0, 24, std::nullopt), std::nullopt},
             Case{"no buckets", {}, std::nullopt},
         }) {
        EXPECT_EQ(uptimetexts::percent(c.states), c.percent) << c.name;
    }
}

// The wording depends on state and source together: a stop reads "through Hetzner" from one source
// and "seen by Corvane" from the other. Minutes take the place of the source only when the hour
// was not full: 42 of 60 is spelled out, while 60 of 60 reads just like an agent entry without
// minutes.
TEST(UptimeCardTextTest, DescribeNamesTheStateAndWhereItWasSeen) {
    using Minutes = UptimeEntry::Minutes;
    struct Case {
        std::optional<UptimeEntry> entry;
        QString text;
    };
    for (const Case& c : {
             Case{std::nullopt, "No data"},
             Case{UptimeEntry(UptimeState::off, UptimeSource::hetzner), "Stopped through Hetzner"},
             Case{UptimeEntry(UptimeState::up, UptimeSource::hetzner), "Running, per Hetzner"},
             Case{UptimeEntry(UptimeState::down, UptimeSource::hetzner), "Down, per Hetzner"},
             Case{UptimeEntry(UptimeState::alert, UptimeSource::corvane),
                  "Running with an alert, seen by Corvane"},
             Case{UptimeEntry(UptimeState::off, UptimeSource::corvane), "Stopped, seen by Corvane"},
             Case{UptimeEntry(UptimeState::up, UptimeSource::agent, Minutes{60, 60}),
                  "Running, from the agent"},
             Case{UptimeEntry(UptimeState::up, UptimeSource::agent, Minutes{42, 60}),
                  "Running · ran 42 of 60 min"},
             Case{UptimeEntry(UptimeState::down, UptimeSource::agent, Minutes{0, 60}),
                  "Down · ran 0 of 60 min"},
             Case{UptimeEntry(UptimeState::up, UptimeSource::agent), "Running, from the agent"},
         }) {
        EXPECT_EQ(uptimetexts::describe(c.entry), c.text);
    }
}

// The note is put together from a count, a sentence on the source and the explanation of the
// colours. The count is left out when every bar has data. The flag alone picks the source
// sentence, so even a month without any data names the agent when the flag is set.
TEST(UptimeCardTextTest, NoteSaysHowManyBucketsHaveDataOnlyWhenNotAll) {
    const QString colours =
        " Stops you made through Hetzner show in grey, and an orange mark means the server was "
        "running but had an alert. Hover the bars for details.";
    const QString agent =
        "From the agent on the server, which records every minute the server runs.";
    const QString own =
        "From Hetzner's start and stop history and Corvane's own checks. A crash inside the "
        "server is not visible to Hetzner; the Corvane agent records it.";
    EXPECT_EQ(uptimetexts::note(cardStates(12, 12, std::nullopt), CardSpan::day, false),
              "12 of 24 hours have data. " + own + colours);
    EXPECT_EQ(uptimetexts::note(cardStates(24, 0, std::nullopt), CardSpan::day, true),
              agent + colours);
    EXPECT_EQ(uptimetexts::note(cardStates(0, 30, std::nullopt), CardSpan::month, true),
              "0 of 30 days have data. " + agent + colours);
}

// The last index is the present and each step down goes back one hour or one day. Index 0 of a day
// is 23 hours before 3:27 PM, so 4:27 PM on the day before; index 0 of a month is 29 days before
// Jan 15, which is Dec 17.
TEST(UptimeCardTextTest, LabelsKeepNowsMinutesAndCountBackFromTheLastBar) {
    struct Case {
        CardSpan span;
        int index;
        QString label;
    };
    for (const Case& c : {
             Case{CardSpan::day, 23, "3:27 PM"},
             Case{CardSpan::day, 22, "2:27 PM"},
             Case{CardSpan::day, 0, "4:27 PM"},
             Case{CardSpan::month, 29, "Jan 15"},
             Case{CardSpan::month, 0, "Dec 17"},
         }) {
        EXPECT_EQ(uptimetexts::label(c.span, c.index, cardNow), c.label)
            << uptimetexts::rawValue(c.span).toStdString() << " " << c.index;
    }
}

TEST(UptimeCardTextTest, TrackedSinceTheTimelinesFirstHour) {
    fernhold::UptimeTimeline timeline;
    EXPECT_EQ(uptimetexts::trackedSince(timeline), "No history yet");
    const std::int64_t hour = fernhold::hourIndex(cardNow);
    // The newer hour goes in first, and the older one has another source. The text must go by the
    // earliest hour, whatever the order of insertion or the source.
    timeline.hours[hour] = UptimeEntry(UptimeState::up, UptimeSource::corvane);
    // 24 * 20 hours is 20 days back, from Jan 15 to Dec 26.
    timeline.hours[hour - 24 * 20] = UptimeEntry(UptimeState::up, UptimeSource::hetzner);
    EXPECT_EQ(uptimetexts::trackedSince(timeline), "Tracked since Dec 26");
}

// Shows the card in a window of its own, with a clock the tests can move and a calendar fixed to
// UTC, so that hours and dates come out as written in the checks.
class UptimeCardTest : public ::testing::Test {
protected:
    // The card gets a function that reads the member now, not a copy of the time. A test moves the
    // clock by changing now, and the card sees it the next time it asks.
    UptimeCardTest() : card([this] { return now; }, fernhold::Calendar::utc()) {
        // Hover positions are given in pixels, so the card needs a fixed width and must be shown
        // for its strip to be laid out.
        card.resize(358, card.sizeHint().height());
        card.show();
    }

    /// A timeline whose last 24 hours are up, with the given hours (counted back from now, 0 the
    /// current one) in other states.
    fernhold::UptimeTimeline dayTimeline(std::map<int, UptimeState> others = {}) {
        fernhold::UptimeTimeline timeline;
        const std::int64_t last = fernhold::hourIndex(now);
        // Hours are stored by absolute hour number, so the entries stay where they are when the
        // clock moves on.
        for (int back = 0; back < 24; ++back) {
            // Only 0 to 23 are looked up; other keys in the map have no effect.
            auto state = others.count(back) ? others.at(back) : UptimeState::up;
            timeline.hours[last - back] = UptimeEntry(state, UptimeSource::corvane);
        }
        return timeline;
    }

    // Moves the pointer in the strip's own coordinates: x picks the bar, and the fixed y only has
    // to lie within the strip.
    void hover(int x) { QTest::mouseMove(part<UptimeStrip>(card, "uptimeStrip"), QPoint(x, 5)); }

    // Declared before the card, so that it is already set should the card read the clock while it
    // is being built.
    fernhold::Instant now = cardNow;
    UptimeCard card;
};

// Without entries the strip still has its 24 bars, each without a state, and the missing
// percentage shows as a dash.
TEST_F(UptimeCardTest, AnEmptyTimelineShowsGreyBarsADashAndNoHistory) {
    card.setTimeline({}, false);
    EXPECT_EQ(part<UptimeStrip>(card, "uptimeStrip")->states(), BarStates(24, std::nullopt));
    EXPECT_EQ(part<RollingLabel>(card, "uptimePercent")->value(), "-");
    // isHidden() tells whether this very widget was hidden, whatever its parents do, which is what
    // the switch between the two lines comes down to.
    EXPECT_FALSE(part(card, "uptimeIdleLine")->isHidden());
    EXPECT_TRUE(part<QLabel>(card, "uptimeHoverLine")->isHidden());
    EXPECT_EQ(part<QLabel>(card, "uptimeIdleText")->text(), "No history yet");
    // The tip is dereferenced next, so a missing one has to end the test here.
    ASSERT_NE(Tip::of(part(card, "uptimeIdleLine")), nullptr);
    EXPECT_TRUE(
        Tip::of(part(card, "uptimeIdleLine"))->text().startsWith("0 of 24 hours have data. "));
}

TEST_F(UptimeCardTest, HoveringABarDescribesItAndLeavingShowsTheIdleLineAgain) {
    // One down hour out of 24 gives the 95.8%. The earliest entry lies 23 hours before the 15:00
    // hour, at 16:00 on Jan 14, hence the "Tracked since" date.
    card.setTimeline(dayTimeline({{0, UptimeState::down}}), false);
    EXPECT_EQ(part<RollingLabel>(card, "uptimePercent")->value(), "95.8%");
    EXPECT_EQ(part<QLabel>(card, "uptimeIdleText")->text(), "Tracked since Jan 14");

    // The last pixel of the strip belongs to the last bar, index 23, which is the present hour and
    // the one set to down.
    hover(part<UptimeStrip>(card, "uptimeStrip")->width() - 1);
    ASSERT_EQ(part<UptimeStrip>(card, "uptimeStrip")->hovered(), 23);
    EXPECT_FALSE(part<QLabel>(card, "uptimeHoverLine")->isHidden());
    EXPECT_TRUE(part(card, "uptimeIdleLine")->isHidden());
    EXPECT_EQ(part<QLabel>(card, "uptimeHoverLine")->text(), "3:27 PM · Down, seen by Corvane");

    // The first pixel is bar 0, 23 hours back. Its label has the time without a date, so 4:27 PM
    // means yesterday's.
    hover(0);
    EXPECT_EQ(part<QLabel>(card, "uptimeHoverLine")->text(), "4:27 PM · Running, seen by Corvane");

    // The event is sent by hand, without moving the pointer. sendEvent delivers it before it
    // returns and does not take ownership, so it can live on the stack.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(part<UptimeStrip>(card, "uptimeStrip"), &leave);
    EXPECT_TRUE(part<QLabel>(card, "uptimeHoverLine")->isHidden());
    EXPECT_FALSE(part(card, "uptimeIdleLine")->isHidden());
}

// A hovered index belongs to the span it was taken in: bar 10 of 24 hours is no such hour among 30
// days. The switch therefore has to drop the hover along with the old bars.
TEST_F(UptimeCardTest, SwitchingToThirtyDaysClearsTheHoverAndShowsDailyBars) {
    card.setTimeline(dayTimeline({{5, UptimeState::down}}), true);
    hover(100);
    // Without a hover to begin with, the checks after the click would pass without showing
    // anything.
    ASSERT_TRUE(part<UptimeStrip>(card, "uptimeStrip")->hovered().has_value());

    ASSERT_EQ(uptimeSpanButtons(card).size(), 2);
    EXPECT_EQ(uptimeSpanButtons(card)[0]->text(), "24h");
    EXPECT_EQ(uptimeSpanButtons(card)[1]->text(), "30d");
    QTest::mouseClick(uptimeSpanButtons(card)[1], Qt::LeftButton);
    EXPECT_EQ(part<UptimeStrip>(card, "uptimeStrip")->hovered(), std::nullopt);
    EXPECT_TRUE(part<QLabel>(card, "uptimeHoverLine")->isHidden());
    EXPECT_TRUE(uptimeSpanButtons(card)[1]->isChecked());
    EXPECT_FALSE(uptimeSpanButtons(card)[0]->isChecked());
    ASSERT_EQ(part<UptimeStrip>(card, "uptimeStrip")->states().size(), 30u);
    // The gap between bars depends on the span: 2.5 for 30 bars and 2 for 24, checked again after
    // switching back.
    EXPECT_DOUBLE_EQ(part<UptimeStrip>(card, "uptimeStrip")->spacing(), 2.5);
    // The last 24 hours span today and yesterday; the down hour makes its day down.
    EXPECT_EQ(part<UptimeStrip>(card, "uptimeStrip")->states()[29], UptimeState::down);
    // At 15:27 the last 24 hours split into 16 hours of Jan 15 and 8 of Jan 14. The down hour, 5
    // back, falls on Jan 15, so Jan 14 stays up and the day before it has no data. That makes the
    // 2 of 30 in the tip.
    EXPECT_EQ(part<UptimeStrip>(card, "uptimeStrip")->states()[28], UptimeState::up);
    EXPECT_EQ(part<UptimeStrip>(card, "uptimeStrip")->states()[27], std::nullopt);
    EXPECT_TRUE(Tip::of(part(card, "uptimeIdleLine"))
                    ->text()
                    .startsWith("2 of 30 days have data. From the agent"));

    QTest::mouseClick(uptimeSpanButtons(card)[0], Qt::LeftButton);
    EXPECT_EQ(part<UptimeStrip>(card, "uptimeStrip")->states().size(), 24u);
    EXPECT_DOUBLE_EQ(part<UptimeStrip>(card, "uptimeStrip")->spacing(), 2);
}

/// The span switch is one stop of the keyboard: the arrows choose the other span, round at the
/// ends, and the keyboard goes with the choice, never out of the switch (the panel's walks show
/// that Tab reaches the shown span only).
TEST_F(UptimeCardTest, TheArrowsChooseTheSpanAndStayInTheSwitch) {
    card.setTimeline(dayTimeline(), true);
    // Qt gives keyboard focus only within the active window, so the window has to be active before
    // the focus is set.
    card.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&card, testing::patienceMs));
    const QList<QAbstractButton*> spans = uptimeSpanButtons(card);
    ASSERT_EQ(spans.size(), 2);
    spans[0]->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(spinUntil([&] { return spans[0]->hasFocus(); }));
    struct Step {
        Qt::Key key;
        int span;
        std::size_t bars;
    };
    // The steps form one walk, each starting where the last one ended. Right goes from 24h to 30d
    // and then wraps back, Left wraps the other way, and Up and Down act like Left and Right.
    for (const Step& step :
         {Step{Qt::Key_Right, 1, 30}, Step{Qt::Key_Right, 0, 24}, Step{Qt::Key_Left, 1, 30},
          Step{Qt::Key_Up, 0, 24}, Step{Qt::Key_Down, 1, 30}}) {
        SCOPED_TRACE(spans[step.span]->text().toStdString());
        // The key goes to whichever widget has the focus, not to a chosen button, so a step that
        // failed to carry the focus along would upset the next one too.
        QTest::keyClick(QApplication::focusWidget(), step.key);
        EXPECT_EQ(QApplication::focusWidget(), spans[step.span]);
        EXPECT_TRUE(spans[step.span]->isChecked());
        // With two spans, 1 - span is the index of the other, so exactly one button may be checked
        // after each step.
        EXPECT_FALSE(spans[1 - step.span]->isChecked());
        EXPECT_EQ(part<UptimeStrip>(card, "uptimeStrip")->states().size(), step.bars);
    }
}

TEST_F(UptimeCardTest, TheCardFollowsTheClockOnEachUpdate) {
    // Built once and kept. Another call after the clock has moved would fill the last 24 hours
    // again and hide the effect.
    const fernhold::UptimeTimeline timeline = dayTimeline();
    card.setTimeline(timeline, false);
    EXPECT_EQ(part<RollingLabel>(card, "uptimePercent")->value(), "100%");
    now += std::chrono::hours(12);      // half of the last 24 hours have no entry any more
    card.setTimeline(timeline, false);  // the page's next update, with nothing new recorded
    // Twelve entries are still within the last 24 hours and all are up: 12 of 12 recorded is 100%.
    // Only the tip tells that half of the bars are empty.
    EXPECT_EQ(part<RollingLabel>(card, "uptimePercent")->value(), "100%");
    EXPECT_TRUE(
        Tip::of(part(card, "uptimeIdleLine"))->text().startsWith("12 of 24 hours have data. "));
}

/// The card over every state, hovered and not, in light and dark; written to CORVANE_GRAB_DIR
/// when set.
TEST_F(UptimeCardTest, GrabsOfEveryStateFollowTheAppearance) {
    fernhold::UptimeTimeline timeline = dayTimeline({{2, UptimeState::down},
                                                     {6, UptimeState::alert},
                                                     {7, UptimeState::alert},
                                                     {12, UptimeState::off},
                                                     {13, UptimeState::off}});
    // Takes out one hour, so that the strip also has a bar without data among the recorded ones.
    timeline.hours.erase(fernhold::hourIndex(now) - 20);
    // Replaces an hour that was already up, so the number of recorded hours stays the same; only
    // its source and minutes change.
    timeline.hours[fernhold::hourIndex(now) - 1] =
        UptimeEntry(UptimeState::up, UptimeSource::agent, UptimeEntry::Minutes{42, 60});
    card.setTimeline(timeline, true);
    // 23 hours are recorded, of which one is down and two are off: 20 of 23 is 86.96, shown as
    // 87.0%. The hour that ran 42 of 60 minutes counts as a full one, and the decimal is kept even
    // when it is zero.
    EXPECT_EQ(part<RollingLabel>(card, "uptimePercent")->value(), "87.0%");

    std::vector<QImage> grabs;
    inLightAndDark([&](Appearance appearance) {
        for (bool hovered : {false, true}) {
            if (hovered) {
                // The Leave event clears the hover without moving the pointer, so in the second
                // appearance the pointer still rests on the agent's bar. Going to 0 first makes
                // the next call a real move.
                hover(0);
                // Sixteen pixels from the right edge lies in the last bar but one, index 22, the
                // hour before the present one.
                hover(part<UptimeStrip>(card, "uptimeStrip")->width() - 16);  // the agent's hour
                EXPECT_EQ(part<UptimeStrip>(card, "uptimeStrip")->hovered(), 22);
                EXPECT_EQ(part<QLabel>(card, "uptimeHoverLine")->text(),
                          "2:27 PM · Running · ran 42 of 60 min");
            } else {
                // Puts the card back in its idle state, whatever the appearance before left
                // hovered.
                QEvent leave(QEvent::Leave);
                QApplication::sendEvent(part<UptimeStrip>(card, "uptimeStrip"), &leave);
            }
            // The hover line must be hidden exactly when nothing is hovered; a grab taken in the
            // wrong state would make the comparisons at the end worthless.
            EXPECT_EQ(part<QLabel>(card, "uptimeHoverLine")->isHidden(), !hovered);
            // Each nested layout follows a new text on a turn of the event loop of its own.
            waitUntilSettled(card);

            QImage image = card.grab().toImage();
            grabs.push_back(image);
            keepGrab(
                image,
                hovered ? QStringLiteral("uptime-card-hovered") : QStringLiteral("uptime-card"),
                appearance);
        }
    });
    // Two appearances with two grabs each, unhovered before hovered. So 0 and 2 differ only in the
    // appearance, and 0 and 1 only in the hover.
    ASSERT_EQ(grabs.size(), 4u);
    EXPECT_NE(grabs[0], grabs[2]);
    EXPECT_NE(grabs[0], grabs[1]);
}

}  // namespace
}  // namespace corvane::testing
