#pragma once

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace tamsik::bench {

inline constexpr int kLargeFeedItems = 10'000;

// Writes a feed of `kLargeFeedItems` items whose titles and dates run backwards and forwards, so
// that a sort has work to do, into the temporary directory under `name`.
inline std::filesystem::path WriteLargeItemFeed(const std::string& name) {
    const std::filesystem::path path = std::filesystem::temp_directory_path() / name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << R"(<?xml version="1.0" encoding="UTF-8"?><rss version="2.0"><channel><title>Banc</title>)"
        << "<link>http://banc.example/</link><description>d</description>\n";
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (int i = 0; i < kLargeFeedItems; ++i) {
        out << "<item><title>Article " << (i * 7919) % kLargeFeedItems << "</title><author>auteur" << i % 37
            << "</author><category>cat" << i % 11 << "</category>";
        if (i % 50 != 0) { // some items carry no date
            std::array<char, 64> date{};
            std::snprintf(date.data(), date.size(), "%02d %s %d %02d:%02d:00 +0200", 1 + i % 28,
                          kMonths[(i / 28) % 12], 1995 + (i * 31) % 30, i % 24, (i * 7) % 60);
            out << "<pubDate>" << date.data() << "</pubDate>";
        }
        out << "</item>\n";
    }
    out << "</channel></rss>\n";
    return path;
}

} // namespace tamsik::bench
