#include "subscriptions/core/FeedXml.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <libxml/encoding.h>
#include <libxml/parser.h>

#include "subscriptions/core/FeedAttributeCount.h"
#include "subscriptions/core/FeedC1Characters.h"
#include "subscriptions/core/FeedMarkupRepair.h"
#include "subscriptions/core/HtmlEntities.h"
#include "support/core/CodePage.h"
#include "support/core/TextScanner.h"

namespace tamsik {
namespace {

constexpr int kFeedOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_COMPACT;

// No parse of ours ever reads a file or an address that a document names. The loader is the
// process's: it also refuses the main file of xmlReadFile, so every reader here parses bytes.
xmlParserInputPtr RefuseExternalEntity(const char*, const char*, xmlParserCtxtPtr) {
    return nullptr;
}

void RefuseExternalEntitiesEverywhere() {
    static std::once_flag once;
    std::call_once(once, [] { xmlSetExternalEntityLoader(RefuseExternalEntity); });
}

// The HTML entities resolve as the five XML ones do; the entities a document declares are never
// read (see ReadXml).
xmlEntityPtr GetHtmlEntity(void*, const xmlChar* name) {
    return HtmlEntities::Find(reinterpret_cast<const char*>(name));
}

XmlDocPtr Parse(std::string_view bytes, const char* encoding, int options) {
    return ReadXml(bytes, encoding, options, GetHtmlEntity);
}

// The encoding named by the XML declaration, lower case; empty when there is none.
std::string DeclaredEncoding(std::string_view bytes) {
    const std::string_view head = bytes.substr(0, bytes.find("?>", 0) == std::string_view::npos
                                                      ? std::min<std::size_t>(bytes.size(), 200)
                                                      : bytes.find("?>"));
    if (!head.starts_with("<?xml")) {
        return {};
    }
    const std::size_t at = head.find("encoding");
    if (at == std::string_view::npos) {
        return {};
    }
    const std::size_t open = head.find_first_of("\"'", at);
    const std::size_t close = open == std::string_view::npos ? open : head.find(head[open], open + 1);
    if (close == std::string_view::npos) {
        return {};
    }
    std::string name(head.substr(open + 1, close - open - 1));
    for (char& c : name) {
        c = Lower(c);
    }
    return name;
}

// Labels whose text we decode ourselves as Windows-1252. Servers label Windows-1252 text as
// ISO-8859-1 or ASCII; and the system's converter refuses the five bytes Windows-1252 leaves
// undefined, so that a feed with a stray 0x81 or 0x9D in it would lose everything after it.
bool IsWindows1252Label(const std::string& encoding) {
    return encoding == "iso-8859-1" || encoding == "iso8859-1" || encoding == "latin1" ||
           encoding == "latin-1" || encoding == "us-ascii" || encoding == "ascii" ||
           encoding == "windows-1252" || encoding == "cp1252" || encoding == "x-cp1252";
}

bool IsUtf8Label(const std::string& encoding) {
    return encoding.empty() || encoding == "utf-8" || encoding == "utf8";
}

// A label libxml2 has no converter for ("utf-'", "x-user-defined") is a slip of the feed's
// template; browsers then read the bytes as if nothing were declared, and so do we.
bool IsKnownEncoding(const std::string& encoding) {
    xmlCharEncodingHandler* handler = xmlFindCharEncodingHandler(encoding.c_str());
    if (handler == nullptr) {
        return false;
    }
    xmlCharEncCloseFunc(handler);
    return true;
}

struct Utf8Census {
    std::size_t multiByte = 0; // well-formed characters past ASCII
    std::size_t illFormed = 0; // maximal ill-formed subsequences
    bool c1 = false;           // U+0080 to U+009F among the characters
};

Utf8Census CountUtf8(std::string_view bytes) {
    Utf8Census census;
    for (std::size_t at = EndOfAsciiRun(bytes, 0); at < bytes.size(); at = EndOfAsciiRun(bytes, at)) {
        const Utf8Character character = ReadUtf8Character(bytes.substr(at));
        if (character.valid) {
            ++census.multiByte;
            census.c1 = census.c1 || character.codePoint < 0xA0;
        } else {
            ++census.illFormed;
        }
        at += character.length;
    }
    return census;
}

// UTF-16, UTF-32 and EBCDIC do not write ASCII as ASCII: libxml2 tells them by their first bytes,
// and a label can name them too.
bool IsAsciiCompatible(std::string_view bytes, const std::string& encoding) {
    const auto* head = reinterpret_cast<const unsigned char*>(bytes.data());
    const xmlCharEncoding detected =
        xmlDetectCharEncoding(head, static_cast<int>(std::min<std::size_t>(bytes.size(), 4)));
    if (detected != XML_CHAR_ENCODING_NONE && detected != XML_CHAR_ENCODING_UTF8) {
        return false;
    }
    for (const std::string_view wide :
         {"utf-16", "utf16", "utf-32", "utf32", "ucs-2", "ucs2", "ucs-4", "ucs4"}) {
        if (encoding.starts_with(wide)) {
            return false;
        }
    }
    return true;
}

std::string_view WithoutUtf8Mark(std::string_view bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        bytes.remove_prefix(3);
    }
    return bytes;
}

enum class Mending { kNone, kBytes };

// Strict first, so that a well-formed feed is read exactly and at the cost of one parse; then
// the bytes mended; recovery only when that fails too, on the mended bytes.
XmlDocPtr ParseOrRecover(std::string_view bytes, const char* encoding, int options, Mending mending) {
    if (XmlDocPtr doc = Parse(bytes, encoding, options)) {
        return doc;
    }
    if (mending == Mending::kBytes) {
        if (const std::optional<std::string> mended = RepairFeedMarkup(bytes)) {
            if (XmlDocPtr doc = Parse(*mended, encoding, options)) {
                return doc;
            }
            return Parse(*mended, encoding, options | XML_PARSE_RECOVER);
        }
    }
    return Parse(bytes, encoding, options | XML_PARSE_RECOVER);
}

// Text we made UTF-8 ourselves: the parser is told so, whatever the declaration says.
XmlDocPtr ParseUtf8Text(std::string_view text) {
    return ParseOrRecover(text, "UTF-8", kFeedOptions | XML_PARSE_IGNORE_ENC, Mending::kBytes);
}

XmlDocPtr ReadBytes(std::string_view bytes, bool& mayHoldC1) {
    const std::string declared = DeclaredEncoding(bytes);
    if (!IsAsciiCompatible(bytes, declared)) {
        mayHoldC1 = true;
        return ParseOrRecover(bytes, nullptr, kFeedOptions, Mending::kNone);
    }
    if (!IsUtf8Label(declared) && !IsWindows1252Label(declared) && IsKnownEncoding(declared)) {
        mayHoldC1 = true;
        return ParseOrRecover(bytes, nullptr, kFeedOptions, Mending::kBytes);
    }
    mayHoldC1 = HasC1CharacterReference(bytes);
    // Every byte has a character in our Windows-1252 table, so the parser gets valid UTF-8 and
    // the tree holds nothing a save could not write back. Its only C1 controls are the five bytes
    // the table leaves undefined, which stay.
    if (IsWindows1252Label(declared)) {
        return ParseUtf8Text(Windows1252ToUtf8(WithoutUtf8Mark(bytes)));
    }
    // UTF-8 by label or by default: mostly ill-formed, it is Windows-1252 text; else a few
    // ill-formed bytes in it are slips, each one replaced.
    const Utf8Census census = CountUtf8(bytes);
    if (census.illFormed > census.multiByte) {
        return ParseUtf8Text(Windows1252ToUtf8(WithoutUtf8Mark(bytes)));
    }
    mayHoldC1 = mayHoldC1 || census.c1;
    if (census.illFormed > 0) {
        return ParseUtf8Text(Utf8WithReplacementCharacters(WithoutUtf8Mark(bytes)));
    }
    if (!IsUtf8Label(declared)) {
        return ParseUtf8Text(WithoutUtf8Mark(bytes));
    }
    return ParseOrRecover(bytes, nullptr, kFeedOptions, Mending::kBytes);
}

} // namespace

XmlDocPtr ReadFeedXml(std::string_view bytes) {
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT_MAX)) {
        return nullptr;
    }
    RefuseExternalEntitiesEverywhere();
    // Before any parse: libxml2 compares each attribute of an element with all the others.
    if (HasElementWithMoreAttributesThan(bytes, kMostFeedAttributes)) {
        return nullptr;
    }
    bool mayHoldC1 = false;
    XmlDocPtr doc = ReadBytes(bytes, mayHoldC1);
    if (doc && mayHoldC1) {
        RestoreWindows1252Characters(doc.get());
    }
    return doc;
}

} // namespace tamsik
