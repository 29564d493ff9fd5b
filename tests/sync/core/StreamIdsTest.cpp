/*
 * Checks how Google Reader stream ids are built and read. LabelName takes a label's name out of an
 * id, LabelStreamId and FeedStreamId make ids, and an Item tells from its categories whether it is
 * read and starred. Two tables drive parameterised tests, and a plain test takes a label name to
 * its id and back.
 */
#include "sync/core/StreamIds.h"

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sync/core/GoogleReaderData.h"

namespace tamsik {
namespace {

// `name` is nullopt where the id names no label, which includes an id that ends right after
// "label/".
struct LabelRow {
    const char* streamId;
    std::optional<std::string> name;
};

void PrintTo(const LabelRow& row, std::ostream* out) {
    *out << '"' << row.streamId << '"';
}

class AStreamId : public ::testing::TestWithParam<LabelRow> {};

TEST_P(AStreamId, NamesALabelOrIsAnotherStream) {
    EXPECT_EQ(LabelName(GetParam().streamId), GetParam().name);
}

// The name is all that follows the label prefix, further slashes included, so "a/b" is one label.
// The user part may be "-" or a number but not empty.
INSTANTIATE_TEST_SUITE_P(Streams, AStreamId,
                         ::testing::Values(LabelRow{"user/-/label/Tech", "Tech"},
                                           LabelRow{"user/-/label/Actu & vous", "Actu & vous"},
                                           LabelRow{"user/-/label/a/b", "a/b"},
                                           LabelRow{"user/1005921515/label/Tech", "Tech"},
                                           LabelRow{"user/-/label/", std::nullopt},
                                           LabelRow{"user//label/Tech", std::nullopt},
                                           LabelRow{"user/-/state/com.google/read", std::nullopt},
                                           LabelRow{"feed/12", std::nullopt},
                                           LabelRow{"label/Tech", std::nullopt}, LabelRow{"", std::nullopt}));

// Spaces, accents and the plus sign go into the id as they stand: no percent-encoding takes place
// at this level.
TEST(ALabel, IsTheNameAfterTheLabelPrefixAndReadsBack) {
    EXPECT_EQ(LabelStreamId("Été + hiver"), "user/-/label/Été + hiver");
    EXPECT_EQ(LabelName(LabelStreamId("Été + hiver")), "Été + hiver");
    EXPECT_EQ(FeedStreamId("https://h.example/f"), "feed/https://h.example/f");
}

struct StateRow {
    std::vector<std::string> categories;
    bool read;
    bool starred;
};

void PrintTo(const StateRow& row, std::ostream* out) {
    *out << ::testing::PrintToString(row.categories);
}

class AnItemsCategories : public ::testing::TestWithParam<StateRow> {};

// Both flags are checked for each row, so a category that sets one is also seen not to set the
// other.
TEST_P(AnItemsCategories, SayWhetherItIsReadAndStarred) {
    Item item;
    item.categories = GetParam().categories;
    EXPECT_EQ(item.isRead(), GetParam().read);
    EXPECT_EQ(item.isStarred(), GetParam().starred);
}

// The state has to match to its end: "read-later" begins with "read" and still does not count. A
// numeric user part works like "-", and an item without categories is neither read nor starred.
INSTANTIATE_TEST_SUITE_P(
    Categories, AnItemsCategories,
    ::testing::Values(
        StateRow{{"user/-/state/com.google/reading-list", "user/-/label/Tech"}, false, false},
        StateRow{{"user/-/state/com.google/reading-list", "user/-/state/com.google/read"}, true, false},
        StateRow{{"user/-/state/com.google/starred"}, false, true},
        StateRow{{"user/1005921515/state/com.google/read", "user/1005921515/state/com.google/starred"},
                 true,
                 true},
        // A label whose name ends like a state is still a label.
        StateRow{{"user/-/label/x/state/com.google/read"}, false, false},
        StateRow{{"user/-/state/com.google/read-later"}, false, false}, StateRow{{}, false, false}));

} // namespace
} // namespace tamsik
