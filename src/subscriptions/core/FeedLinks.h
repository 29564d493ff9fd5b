#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tamsik {

// A feed an HTML page announces.
struct FeedLink {
    std::string title; // the link's title, else its address
    std::string url;   // absolute, "http://" or "https://"

    bool operator==(const FeedLink&) const = default;
};

// The feeds `html` announces with `<link rel="alternate">` elements of an RSS, Atom or RDF type,
// in document order (head and body alike), each address resolved against the page's `<base
// href>`, itself resolved against `pageAddress`. An address met twice is kept once, with the
// title it came with first. Addresses that do not resolve to http or https are left out: the
// address box could not open them. Parses the bytes only; nothing is fetched.
std::vector<FeedLink> FeedLinksInPage(std::string_view html, std::string_view pageAddress);

} // namespace tamsik
