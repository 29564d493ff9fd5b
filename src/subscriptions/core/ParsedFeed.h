#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tamsik {

// The feed formats, by the numbers callers store and show.
enum class FeedFormat : int { Rss091 = 0, Rss092 = 1, Rdf10 = 2, Rss20 = 3, Atom03 = 4, Atom10 = 5 };

// "RSS 0.91", "RSS 0.92", "RDF 1.0", "RSS 2.0", "Atom 0.3", "Atom 1.0"; empty for other numbers.
std::string_view FeedFormatName(int format);

struct FeedImage {
    std::string url;
    std::string title;
    std::string link;
    std::int16_t width = -1; // -1 when the feed gives none
    std::int16_t height = -1;
    std::string description;
};

struct FeedSource {
    std::string text;
    std::string url;
};

struct FeedEnclosure {
    std::string url;
    std::string type;
    std::int32_t length = 0; // bytes
};

// One item's fields as every format maps them (see FeedParser.cpp). Descriptions are HTML.
struct ParsedItem {
    std::string title;
    std::string link;
    std::string description;
    std::string category;
    std::string author;
    std::string comments;
    std::string pubDate; // as the feed writes it
    std::string guid;
    std::optional<FeedSource> source;
    std::optional<FeedEnclosure> enclosure;
};

struct ParsedChannel {
    std::string title;
    std::string link;
    std::string description;
    std::string language;
    std::string copyright;
    std::string managingEditor;
    std::string webMaster;
    std::string ttl; // minutes
    std::optional<FeedImage> image;
};

// The extensions a feed uses, by the namespaces of the elements it carries.
struct FeedExtensions {
    bool content = false;       // http://purl.org/rss/1.0/modules/content/
    bool wellFormedWeb = false; // http://wellformedweb.org/CommentAPI/
    bool dublinCore = false;    // http://purl.org/dc/elements/1.1/
    bool itunes = false;        // http://www.itunes.com/dtds/podcast-1.0.dtd
};

} // namespace tamsik
