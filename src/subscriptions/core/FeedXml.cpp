#include "subscriptions/core/FeedXml.h"

#include <libxml/HTMLparser.h>
#include <libxml/encoding.h>
#include <libxml/entities.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <array>
#include <climits>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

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

// The HTML 4 entities as predefined entities: the parser inlines a predefined entity's text at
// once, as it does for &amp;, so these never become entity references in the tree.
class HtmlEntities {
public:
    static xmlEntity* Find(const xmlChar* name) {
        static HtmlEntities table;
        const auto found = table.m_entities.find(reinterpret_cast<const char*>(name));
        return found == table.m_entities.end() ? nullptr : found->second.get();
    }

private:
    struct Entity : xmlEntity {
        std::string nameText;
        std::string contentText;
    };

    HtmlEntities() {
        // libxml2's table has no iterator: look each name up by the code points it can name.
        for (unsigned int codePoint = 32; codePoint < 10000; ++codePoint) {
            const htmlEntityDesc* description = htmlEntityValueLookup(codePoint);
            if (description == nullptr || m_entities.count(description->name) != 0) {
                continue;
            }
            auto entity = std::make_unique<Entity>();
            std::memset(static_cast<xmlEntity*>(entity.get()), 0, sizeof(xmlEntity));
            entity->nameText = description->name;
            entity->contentText = Utf8FromCodePoint(description->value);
            entity->type = XML_ENTITY_DECL;
            entity->etype = XML_INTERNAL_PREDEFINED_ENTITY;
            entity->name = reinterpret_cast<const xmlChar*>(entity->nameText.c_str());
            entity->content = reinterpret_cast<xmlChar*>(entity->contentText.data());
            entity->length = static_cast<int>(entity->contentText.size());
            m_entities.emplace(entity->nameText, std::move(entity));
        }
    }

    static std::string Utf8FromCodePoint(unsigned int codePoint) {
        std::string text;
        if (codePoint < 0x80) {
            text += static_cast<char>(codePoint);
        } else if (codePoint < 0x800) {
            text += static_cast<char>(0xC0 | (codePoint >> 6));
            text += static_cast<char>(0x80 | (codePoint & 0x3F));
        } else {
            text += static_cast<char>(0xE0 | (codePoint >> 12));
            text += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (codePoint & 0x3F));
        }
        return text;
    }

    std::unordered_map<std::string, std::unique_ptr<Entity>> m_entities;
};

// Only the HTML entities resolve: an entity the document declares itself is left unresolved,
// which also keeps entity bombs from ever expanding.
xmlEntityPtr GetHtmlEntity(void*, const xmlChar* name) {
    return HtmlEntities::Find(name);
}

XmlDocPtr Parse(std::string_view bytes, const char* encoding, int options) {
    const std::unique_ptr<xmlParserCtxt, decltype(&xmlFreeParserCtxt)> context(xmlNewParserCtxt(),
                                                                               &xmlFreeParserCtxt);
    if (!context || context->sax == nullptr) {
        return nullptr;
    }
    context->sax->getEntity = GetHtmlEntity;
    XmlDocPtr doc(xmlCtxtReadMemory(context.get(), bytes.data(), static_cast<int>(bytes.size()), nullptr,
                                    encoding, options));
    if (doc && xmlDocGetRootElement(doc.get()) == nullptr) {
        return nullptr;
    }
    return doc;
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

bool IsValidUtf8(std::string_view bytes) {
    while (!bytes.empty()) {
        if (static_cast<unsigned char>(bytes.front()) < 0x80) {
            bytes.remove_prefix(1);
            continue;
        }
        const Utf8Character character = ReadUtf8Character(bytes);
        if (!character.valid) {
            return false;
        }
        bytes.remove_prefix(character.length);
    }
    return true;
}

bool HasUtf16Mark(std::string_view bytes) {
    return bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF");
}

std::string_view WithoutUtf8Mark(std::string_view bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        bytes.remove_prefix(3);
    }
    return bytes;
}

// Strict first, so that a well-formed feed is read exactly; recovery only when that fails.
XmlDocPtr ParseOrRecover(std::string_view bytes, const char* encoding, int options) {
    if (XmlDocPtr doc = Parse(bytes, encoding, options)) {
        return doc;
    }
    return Parse(bytes, encoding, options | XML_PARSE_RECOVER);
}

} // namespace

XmlDocPtr ReadFeedXml(std::string_view bytes) {
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT_MAX)) {
        return nullptr;
    }
    RefuseExternalEntitiesEverywhere();
    if (HasUtf16Mark(bytes)) {
        return ParseOrRecover(bytes, nullptr, kFeedOptions);
    }
    const std::string declared = DeclaredEncoding(bytes);
    const bool readAsUtf8 = IsUtf8Label(declared) || !IsKnownEncoding(declared);
    // Every byte has a character in our Windows-1252 table, so the parser gets valid UTF-8 and
    // the tree holds nothing a save could not write back.
    if (IsWindows1252Label(declared) || (readAsUtf8 && !IsValidUtf8(bytes))) {
        const std::string text = Windows1252ToUtf8(WithoutUtf8Mark(bytes));
        return ParseOrRecover(text, "UTF-8", kFeedOptions | XML_PARSE_IGNORE_ENC);
    }
    if (!IsUtf8Label(declared) && readAsUtf8) {
        return ParseOrRecover(WithoutUtf8Mark(bytes), "UTF-8", kFeedOptions | XML_PARSE_IGNORE_ENC);
    }
    return ParseOrRecover(bytes, nullptr, kFeedOptions);
}

} // namespace tamsik
