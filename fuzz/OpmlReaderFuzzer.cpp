// Subscription lists in OPML from other readers, from the web or from a hand edit. Whatever the
// file holds, the list the import wizard shows names only feeds it can download, each with a text
// to show and its place in the outline tree, and holds only valid UTF-8.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "exchange/core/OpmlReader.h"
#include "support/core/CodePage.h"

namespace {

using namespace tamsik;

// The line of the broken property goes into the report with the input.
void Require(bool condition, int line = __builtin_LINE()) {
    if (!condition) {
        std::fprintf(stderr, "property of line %d broken\n", line);
        std::abort();
    }
}

bool IsUtf8(std::string_view text) {
    while (!text.empty()) {
        const Utf8Character character = ReadUtf8Character(text);
        if (!character.valid) {
            return false;
        }
        text.remove_prefix(character.length);
    }
    return true;
}

// "3", "1/0/2": positions from 0 in decimal, without leading zeros.
bool IsOutlinePlace(std::string_view key) {
    while (true) {
        const std::string_view position = key.substr(0, key.find('/'));
        if (position.empty() || position.find_first_not_of("0123456789") != std::string_view::npos ||
            (position.size() > 1 && position.front() == '0')) {
            return false;
        }
        if (position.size() == key.size()) {
            return true;
        }
        key.remove_prefix(position.size() + 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::optional<OpmlList> list =
        ReadOpml(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!list) {
        return 0;
    }
    Require(IsUtf8(list->title));
    for (const OpmlFeed& feed : list->feeds) {
        Require(IsImportableAddress(feed.xmlUrl));
        const std::string address = ImportAddress(feed.xmlUrl);
        Require(address.starts_with("http://") || address.starts_with("https://"));
        Require(!feed.text.empty() && IsUtf8(feed.text) && IsUtf8(feed.xmlUrl));
        Require(!feed.description || IsUtf8(*feed.description));
        Require(IsOutlinePlace(feed.key));
    }
    return 0;
}
