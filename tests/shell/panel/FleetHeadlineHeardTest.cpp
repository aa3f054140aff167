// The fleet headline's two figures as a screen reader hears them: what each measures beside its
// value, where the screen shows a symbol.

#include <QWidget>

#include <gtest/gtest.h>

#include "corvane/kit/RollingLabel.h"
#include "corvane/shell/panel/FleetCard.h"
#include "corvane/shell/panel/FleetHeadline.h"
#include "support/Waiting.h"
#include "support/ui/HeardOpening.h"
#include "support/ui/Parts.h"

namespace corvane {
namespace {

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

}  // namespace
}  // namespace corvane
