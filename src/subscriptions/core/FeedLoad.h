#pragma once

#include <cstdint>

namespace tamsik {

// `load` statuses, by the numbers callers have always shown and stored; every one but Loaded is a failure.
enum class FeedLoad : std::int32_t {
    FileNotFound = 0,
    NotAFeed = 1,        // an HTML page, or text that is not XML
    UnsupportedRss = 2,  // RSS 0.90 or a version after 2.0
    UnsupportedAtom = 3, // Atom before 0.3
    UnknownFormat = 4,   // XML, but no feed format we know
    Loaded = 5,
    TooLarge = 6,   // over kMaximumFeedFileSize
    Unreadable = 7, // the file exists but cannot be read
};

} // namespace tamsik
