/*
 * Checks the panel's small state rules: when the footer shows, the lower bound of the highlight,
 * and what makes two detail targets equal.
 */
#include "corvane/shell/panel/PanelState.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(PanelStateTest, FooterShowsOnlyUnlockedWithProjectsAndNotAdding) {
    struct Case {
        bool locked, hasProjects, adding, footer;
    };
    // Each hidden case differs from the first row in a single flag, so every condition is tested
    // alone.
    const Case cases[] = {
        {false, true, false, true},
        {true, true, false, false},
        {false, false, false, false},
        {false, true, true, false},
    };
    for (const Case& c : cases) {
        PanelState state;
        state.adding = c.adding;
        EXPECT_EQ(state.showsFooter(c.locked, c.hasProjects), c.footer)
            << c.locked << c.hasProjects << c.adding;
    }
}

TEST(PanelStateTest, HighlightIsNeverNegative) {
    PanelState state;
    state.setHighlight(3);
    EXPECT_EQ(state.highlight(), 3);
    // Starting from 3 shows that a negative value is raised to 0 rather than ignored.
    state.setHighlight(-1);
    EXPECT_EQ(state.highlight(), 0);
}

TEST(PanelStateTest, TargetsThatDifferOnlyInRangeAreDifferent) {
    const QUuid project = QUuid::createUuid();
    DetailTarget plain = DetailTarget::plain(project, 42);
    DetailTarget ranged = plain;
    ranged.range = MetricRange::day;
    EXPECT_NE(plain, ranged);
    EXPECT_EQ(plain, DetailTarget::plain(project, 42));
}

}  // namespace
}  // namespace corvane
