// When freed pages go back to the system: by how much resident memory grew since they last did.

#include "corvane/platform/FreedPages.h"

#include <gtest/gtest.h>

#include <vector>

namespace corvane {
namespace {

constexpr std::size_t mb = std::size_t{1} << 20;

TEST(FreedPagesTest, GivesBackOnlyAfterResidentMemoryGrewByTheStep) {
    // Resident memory before each call; whether pages go back, and how much stays resident then.
    struct Step {
        std::size_t resident;
        bool givesBack;
        std::size_t residentAfter = 0;
    };
    const std::vector<Step> steps = {
        {100 * mb, false},           // the first call measures only
        {103 * mb, false},           // less than 4 MB more
        {104 * mb, true, 98 * mb},   // 4 MB more: given back, down to 98 MB
        {101 * mb, false},           // counted from 98 MB, not from 100
        {102 * mb, true, 101 * mb},  // 4 MB above 98
        {97 * mb, false},            // shrank by itself: counts from here
        {100 * mb, false},           // 3 MB above 97
        {101 * mb, true, 99 * mb},   // 4 MB above 97
        {120 * mb, true, 119 * mb},  // what cannot be given back ...
        {122 * mb, false},           // ... is not given back again at every call
        {123 * mb, true, 118 * mb},
    };
    std::size_t resident = 0;
    std::size_t residentAfter = 0;
    bool gaveBack = false;
    FreedPages pages([&] { return resident; },
                     [&] {
                         gaveBack = true;
                         resident = residentAfter;
                     },
                     4 * mb);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        resident = steps[i].resident;
        residentAfter = steps[i].residentAfter;
        gaveBack = false;
        pages.afterRelease();
        EXPECT_EQ(gaveBack, steps[i].givesBack);
    }
}

}  // namespace
}  // namespace corvane
