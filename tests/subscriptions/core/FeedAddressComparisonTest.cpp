#include "subscriptions/core/FeedAddressComparison.h"

#include <array>
#include <string_view>

#include <gtest/gtest.h>

namespace tamsik {
namespace {

struct AddressPair {
    std::string_view left;
    std::string_view right;
    bool same;
};

TEST(FeedAddresses, AreTheSameWhenTheyDifferOnlyInWhatTheReaderDoesNotMean) {
    constexpr std::array cases = {
        AddressPair{"http://site.example/rss.xml", "http://site.example/rss.xml", true},
        AddressPair{"HTTP://Site.EXAMPLE/rss.xml", "http://site.example/rss.xml", true},
        AddressPair{"https://Site.example/rss", "HTTPS://site.example/rss", true},
        AddressPair{"http://site.example/news/", "http://site.example/news", true},
        AddressPair{"http://site.example/", "http://site.example", true},
        AddressPair{"http://site.example/?page=2", "http://site.example?page=2", true},
        AddressPair{"feed://site.example/rss.xml", "http://site.example/rss.xml", true},
        AddressPair{"feed:site.example/rss.xml", "http://site.example/rss.xml", true},
        AddressPair{"feed:http://site.example/rss.xml", "http://site.example/rss.xml", true},
        AddressPair{"FEED:https://site.example/rss.xml", "https://site.example/rss.xml", true},
        AddressPair{" http://site.example/rss.xml\t", "http://site.example/rss.xml", true},
        AddressPair{"http://site.example:8080/rss", "http://SITE.example:8080/rss/", true},
        AddressPair{"http://Paul@Site.example/rss", "http://Paul@site.example/rss", true},
        // What a server may tell apart stays apart.
        AddressPair{"http://site.example/RSS.xml", "http://site.example/rss.xml", false},
        AddressPair{"http://site.example/rss?cat=A", "http://site.example/rss?cat=a", false},
        AddressPair{"http://paul@site.example/rss", "http://Paul@site.example/rss", false},
        AddressPair{"https://site.example/rss.xml", "http://site.example/rss.xml", false},
        AddressPair{"http://site.example:8080/rss", "http://site.example/rss", false},
        AddressPair{"http://site.example/news//", "http://site.example/news", false},
        AddressPair{"http://site.example/rss.xml", "http://other.example/rss.xml", false},
        AddressPair{"/home/paul/Flux.xml", "/home/paul/flux.xml", false},
        AddressPair{"/home/paul/flux.xml", "/home/paul/flux.xml", true},
    };
    for (const AddressPair& c : cases) {
        EXPECT_EQ(SameFeedAddress(c.left, c.right), c.same) << '"' << c.left << "\" / \"" << c.right << '"';
        EXPECT_EQ(SameFeedAddress(c.right, c.left), c.same) << '"' << c.right << "\" / \"" << c.left << '"';
    }
}

} // namespace
} // namespace tamsik
