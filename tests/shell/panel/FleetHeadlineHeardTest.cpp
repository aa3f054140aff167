// The fleet headline's two figures as a screen reader hears them: what each measures beside its
// value, where the screen shows a symbol.

#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

#include "corvane/kit/RollingLabel.h"
#include "corvane/shell/panel/FleetCard.h"
#include "corvane/shell/panel/FleetHeadline.h"
#include "support/Waiting.h"
#include "support/ui/HeardOpening.h"
#include "support/ui/Parts.h"
#include "support/ui/ServerFixtures.h"

namespace corvane {
namespace {

using fernhold::Severity;
using testing::part;

// The two figures show a symbol and a value; a screen reader hears what each measures beside its
// value, as the panel opens and in review, and no bare value.
TEST(FleetHeadlineHeardTest, ItsFiguresAreHeardWithWhatTheyMeasure) {
    FleetHeadline card;
    FleetHeadline::State state;
    state.reporting = {fleetcard::ProjectFigures{3, 1, {18.0}}};
    state.cost = QStringLiteral("€595");
    card.setState(state);
    card.resize(360, card.sizeHint().height());
    card.show();
    const QStringList shown{"1 not running", "Average CPU, 18%", "Estimated cost this month, €595"};
    EXPECT_EQ(testing::heardOpening(&card), shown);
    // Every line a review reads, short ones too: the same, no value on its own.
    EXPECT_EQ(testing::heardOpening(&card, 1), shown);

    // A figure that changes is heard as it is now; one that goes is heard no more.
    state.reporting = {fleetcard::ProjectFigures{3, 0, {18.0, 22.0}}};
    state.cost.reset();
    card.setState(state);
    ASSERT_TRUE(testing::spinUntil([&] {
        return !part<RollingLabel>(card, "costValue")->isRolling() &&
               !part<QWidget>(card, "costFigure")->isVisible();
    }));
    EXPECT_EQ(testing::heardOpening(&card, 1),
              (QStringList{"All 3 servers running", "Average CPU, 20%"}));
}

// The headline is heard as the panel opens, a short one too ("2 alerts", which a screen reader
// would take for a label and skip): after the severity its tint shows, where an alert tints it.
TEST(FleetHeadlineHeardTest, ItsHeadlineIsHeardWithTheSeverityItsTintShows) {
    const Project project = testing::makeProject("Shop");
    const auto alert = [&](Severity severity, const char* id) {
        return ProjectAlert{project, testing::firing(id, severity)};
    };
    const struct {
        const char* what;
        fleetcard::ProjectFigures figures;
        std::vector<ProjectAlert> alerts;
        QString heard;
    } cases[] = {
        {"two warnings in an empty project",
         {0, 0, {}},
         {alert(Severity::warning, "a"), alert(Severity::warning, "b")},
         "Warning, 2 alerts"},
        {"one critical among warnings",
         {0, 0, {}},
         {alert(Severity::critical, "a"), alert(Severity::warning, "b")},
         "Critical, 2 alerts"},
        {"a server down and an alert",
         {3, 1, {}},
         {alert(Severity::warning, "a")},
         "Warning, 1 not running · 1 alert"},
        {"a server down, no alert", {3, 1, {}}, {}, "1 not running"},
        {"information only, calm",
         {2, 0, {}},
         {alert(Severity::info, "a")},
         "All 2 servers running"},
    };
    for (const auto& one : cases) {
        SCOPED_TRACE(one.what);
        FleetHeadline card;
        FleetHeadline::State state;
        state.reporting = {one.figures};
        state.alerts = one.alerts;
        state.scopeCount = 1;
        state.selectedID = project.id;
        card.setState(state);
        card.resize(360, card.sizeHint().height());
        card.show();
        const QStringList heard = testing::heardOpening(&card);
        ASSERT_FALSE(heard.isEmpty());
        EXPECT_EQ(heard.front(), one.heard);
        // The screen still shows the headline alone.
        EXPECT_EQ(part<QLabel>(card, "headlineTitle")->text(),
                  FleetHeadline::look(state, false).title);
    }
}

}  // namespace
}  // namespace corvane
