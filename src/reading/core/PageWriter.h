#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tamsik {

class FeedDocument;

// The two pages the browser pane shows for the feed on display, as the whole text of tmp.htm:
// UTF-8, lines ended by CR LF, styled by style.css beside it. Feed text is untrusted: titles and
// attribute values are escaped, descriptions pass CleanHtml, addresses pass SafeAddress.

// The channel's image, title, description and site link, in a two-cell table.
std::string ChannelPage(const FeedDocument& feed);

// Item `i`'s title, description, source, author and date, and link.
std::string ItemPage(const FeedDocument& feed, int i);

// The part of `url` after its last "/", all of it when it has none ("e1.mp3").
std::string FileNameFromURL(std::string_view url);

// A size for people to read: "1023 o", "2 Ko", "5 Mo", "> 1 Go"; kilobytes and megabytes are
// rounded to the nearest, halves to the even neighbour.
std::string FormatByteSize(std::int32_t bytes);

} // namespace tamsik
