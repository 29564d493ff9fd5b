/*
 * Runs PlanAccountMatch over a table of cases, each pairing what is held locally with what the
 * server lists and giving the whole plan that should come out. Local items are known by keys ("3",
 * "4"), server items by stream ids and label names, so a plan names what to remove or change by
 * key and what to add by name. The cases share a small base state and vary one side of it. A
 * single test walks the table and compares the plan list by list.
 */
#include "subscriptions/core/AccountPlan.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tamsik {
namespace {

using Keys = std::vector<std::string>;

struct PlanCase {
    const char* what;
    std::vector<LocalAccountLabel> localLabels;
    std::vector<LocalAccountSubscription> local;
    std::vector<std::string> serverLabels;
    std::vector<AccountSubscription> server;
    // Filled by position in the table: labels to add, subscriptions to remove, subscriptions to
    // add, moves, renames, readdresses, labels to remove. Reordering the fields of AccountPlan
    // would change the meaning of each row.
    AccountPlan expected;
};

// Local: label "Tech" (key 3) holding feed/1 (key 4); feed/2 (key 5) directly in the folder.
const std::vector<LocalAccountLabel> kLabels{{"3", "Tech"}};
const std::vector<LocalAccountSubscription> kLocal{
    {"4", {"feed/1", "Un", "http://un.example/", ""}, "3"},
    {"5", {"feed/2", "Deux", "http://deux.example/", ""}, ""},
};
// The server's view of the local state above: the same ids, names and addresses, but the label is
// given by its name "Tech" where the local list holds key "3". Planning one against the other must
// give nothing to do.
const std::vector<AccountSubscription> kSame{
    {"feed/1", "Un", "http://un.example/", "Tech"},
    {"feed/2", "Deux", "http://deux.example/", ""},
};

// In the moving case, feed/1 (key 4) leaves "Tech" and gets a new name, so it yields the move {4,
// ""} and the rename {4, "Un bis"}; "Tech" stays although nothing is left in it, because the
// server still lists it. In the last case the ignored second listing must not bring in its label
// "X" either.
std::vector<PlanCase> Cases() {
    return {
        {"the same lists", kLabels, kLocal, {"Tech"}, kSame, {}},
        {"nothing local", {}, {}, {"Tech", "Vide"}, kSame, {{"Tech", "Vide"}, {}, kSame, {}, {}, {}, {}}},
        {"nothing on the server", kLabels, kLocal, {}, {}, {{}, {"4", "5"}, {}, {}, {}, {}, {"3"}}},
        {"a label only its subscription names is kept", kLabels, kLocal, {}, kSame, {}},
        {"a new subscription in a new label, one gone",
         kLabels,
         kLocal,
         {"Tech"},
         {{"feed/1", "Un", "http://un.example/", "Tech"},
          {"feed/3", "Trois", "http://trois.example/", "Art"}},
         {{"Art"}, {"5"}, {{"feed/3", "Trois", "http://trois.example/", "Art"}}, {}, {}, {}, {}}},
        {"moved between labels and out of them, renamed, readdressed",
         kLabels,
         kLocal,
         {"Tech", "Art"},
         {{"feed/1", "Un bis", "http://un.example/", ""},
          {"feed/2", "Deux", "http://deux.example/atom", "Art"}},
         {{"Art"},
          {},
          {},
          {{"4", ""}, {"5", "Art"}},
          {{"4", "Un bis"}},
          {{"5", "http://deux.example/atom"}},
          {}}},
        {"an empty label the server no longer has goes",
         {{"3", "Tech"}, {"6", "Ancien"}},
         kLocal,
         {"Tech"},
         kSame,
         {{}, {}, {}, {}, {}, {}, {"6"}}},
        {"a second label of a name goes and its subscriptions move to the first",
         {{"3", "Tech"}, {"6", "Tech"}},
         {{"4", {"feed/1", "Un", "http://un.example/", ""}, "3"},
          {"7", {"feed/9", "Neuf", "http://n/", ""}, "6"}},
         {"Tech"},
         {{"feed/1", "Un", "http://un.example/", "Tech"}, {"feed/9", "Neuf", "http://n/", "Tech"}},
         {{}, {}, {}, {{"7", "Tech"}}, {}, {}, {"6"}}},
        {"a stream id held twice locally keeps its first subscription",
         {},
         {{"4", {"feed/1", "Un", "http://un.example/", ""}, ""},
          {"8", {"feed/1", "Un", "http://un.example/", ""}, ""}},
         {},
         {{"feed/1", "Un", "http://un.example/", ""}},
         {{}, {"8"}, {}, {}, {}, {}, {}}},
        {"a stream id listed twice by the server counts once, as first listed, label and all",
         {},
         {},
         {},
         {{"feed/1", "Un", "http://un.example/", ""}, {"feed/1", "Autre", "http://autre.example/", "X"}},
         {{}, {}, {{"feed/1", "Un", "http://un.example/", ""}}, {}, {}, {}, {}}},
    };
}

TEST(AccountPlan, AddsMovesRenamesAndRemovesWhatDiffersFromTheServersLists) {
    for (const PlanCase& c : Cases()) {
        const AccountPlan plan = PlanAccountMatch(c.localLabels, c.local, c.serverLabels, c.server);
        // EXPECT rather than ASSERT lets one run report each differing list of each case, with the
        // case's text to tell them apart.
        EXPECT_EQ(plan.labelsToAdd, c.expected.labelsToAdd) << c.what;
        EXPECT_EQ(plan.subscriptionsToRemove, c.expected.subscriptionsToRemove) << c.what;
        EXPECT_EQ(plan.subscriptionsToAdd, c.expected.subscriptionsToAdd) << c.what;
        EXPECT_EQ(plan.moves, c.expected.moves) << c.what;
        EXPECT_EQ(plan.renames, c.expected.renames) << c.what;
        EXPECT_EQ(plan.readdresses, c.expected.readdresses) << c.what;
        EXPECT_EQ(plan.labelsToRemove, c.expected.labelsToRemove) << c.what;
        EXPECT_EQ(plan.empty(), c.expected.empty()) << c.what;
    }
}

} // namespace
} // namespace tamsik
