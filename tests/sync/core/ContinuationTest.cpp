/*
 * Plays scripted server answers into a ContinuationWalk, one continuation a page, and checks the
 * step it returns and its state after each page. The walk carries its state from page to page, so
 * each row gets a new one and its answers must be fed in order.
 */
#include "sync/core/Continuation.h"

#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tamsik {
namespace {

struct WalkRow {
    const char* name;
    int maxPages;
    // The continuation each page answers, in order.
    std::vector<std::string> answered;
    // What the walk says after each of them.
    std::vector<ContinuationWalk::Step> steps;
};

void PrintTo(const WalkRow& row, std::ostream* out) {
    *out << row.name;
}

using Step = ContinuationWalk::Step;

class AWalkOverPages : public ::testing::TestWithParam<WalkRow> {};

TEST_P(AWalkOverPages, AsksForTheNextPageUntilOneHasNoContinuationAndStopsAServerThatGoesRound) {
    ContinuationWalk walk(GetParam().maxPages);
    // The loop indexes both lists with one counter, so a row with unequal lists must stop here.
    ASSERT_EQ(GetParam().answered.size(), GetParam().steps.size());
    for (std::size_t page = 0; page < GetParam().answered.size(); ++page) {
        const Step step = walk.afterPage(GetParam().answered[page]);
        EXPECT_EQ(step, GetParam().steps[page]) << "page " << page;
        // After Done or Broken the continuation is empty, even when the page answered one.
        EXPECT_EQ(walk.continuation(), step == Step::NextPage ? GetParam().answered[page] : std::string());
        // The page that ends or breaks the walk counts as read.
        EXPECT_EQ(walk.pagesRead(), static_cast<int>(page) + 1);
    }
}

// With a limit of 3, a third page answering "c3" is Broken, as it asks for a fourth; a third page
// answering "" is Done.
INSTANTIATE_TEST_SUITE_P(
    Walks, AWalkOverPages,
    ::testing::Values(
        WalkRow{"one page", 10, {""}, {Step::Done}},
        WalkRow{"three pages", 10, {"c1", "c2", ""}, {Step::NextPage, Step::NextPage, Step::Done}},
        WalkRow{"a continuation given twice in a row", 10, {"c1", "c1"}, {Step::NextPage, Step::Broken}},
        WalkRow{"a continuation given again later",
                10,
                {"c1", "c2", "c1"},
                {Step::NextPage, Step::NextPage, Step::Broken}},
        WalkRow{
            "pages past the limit", 3, {"c1", "c2", "c3"}, {Step::NextPage, Step::NextPage, Step::Broken}},
        WalkRow{"the last page at the limit",
                3,
                {"c1", "c2", ""},
                {Step::NextPage, Step::NextPage, Step::Done}}));

} // namespace
} // namespace tamsik
