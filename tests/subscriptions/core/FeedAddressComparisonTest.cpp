#include "subscriptions/core/FeedAddressComparison.h"

#include <ostream>

#include <gtest/gtest.h>

namespace tamsik {
namespace {

struct AddressPair {
    const char* a;
    const char* b;
    bool same;
};

void PrintTo(const AddressPair& row, std::ostream* out) {
    *out << '"' << row.a << "\" / \"" << row.b << '"';
}

class FeedAddressComparison : public testing::TestWithParam<AddressPair> {};

TEST_P(FeedAddressComparison, TellsTheSameFeedFromAnotherAsAPersonMeansIt) {
    EXPECT_EQ(SameFeedAddress(GetParam().a, GetParam().b), GetParam().same);
    EXPECT_EQ(SameFeedAddress(GetParam().b, GetParam().a), GetParam().same);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, FeedAddressComparison,
    testing::Values(AddressPair{"http://h.example/rss.xml", "http://h.example/rss.xml", true},
                    // The scheme and the host have no case.
                    AddressPair{"HTTP://H.Example/rss.xml", "http://h.example/rss.xml", true},
                    AddressPair{"https://H.EXAMPLE:8080/rss", "https://h.example:8080/rss", true},
                    // The path, the query and a user name have one on most servers.
                    AddressPair{"http://h.example/RSS.xml", "http://h.example/rss.xml", false},
                    AddressPair{"http://h.example/rss?Id=1", "http://h.example/rss?id=1", false},
                    AddressPair{"http://Emile@h.example/rss", "http://Emile@H.example/rss", true},
                    AddressPair{"http://Emile@h.example/rss", "http://emile@h.example/rss", false},
                    // One slash at the end of the path is the same address; two are not.
                    AddressPair{"http://h.example/blog/", "http://h.example/blog", true},
                    AddressPair{"http://h.example/", "http://h.example", true},
                    AddressPair{"http://h.example/blog/?page=2", "http://h.example/blog?page=2", true},
                    AddressPair{"http://h.example/blog//", "http://h.example/blog", false},
                    // A feed: text is the address it names.
                    AddressPair{"feed://h.example/rss.xml", "http://h.example/rss.xml", true},
                    AddressPair{"feed:h.example/rss.xml", "http://h.example/rss.xml", true},
                    AddressPair{"feed:https://h.example/rss.xml", "https://h.example/rss.xml", true},
                    AddressPair{"FEED:HTTP://H.example/rss.xml/", "http://h.example/rss.xml", true},
                    // Another scheme, host, port or path is another feed.
                    AddressPair{"https://h.example/rss.xml", "http://h.example/rss.xml", false},
                    AddressPair{"feed://h.example/rss.xml", "https://h.example/rss.xml", false},
                    AddressPair{"http://h.example:8080/rss.xml", "http://h.example/rss.xml", false},
                    AddressPair{"http://g.example/rss.xml", "http://h.example/rss.xml", false},
                    AddressPair{"http://h.example/rss.xml", "http://h.example/atom.xml", false},
                    // Blanks around an address, as hand-edited lists have them.
                    AddressPair{" http://h.example/rss.xml\n", "http://h.example/rss.xml", true},
                    // A text that is no address compares as it is.
                    AddressPair{"rss.xml", "rss.xml", true}, AddressPair{"rss.xml", "RSS.xml", false}));

} // namespace
} // namespace tamsik
