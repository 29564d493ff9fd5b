#include "exchange/core/OpmlReader.h"

#include <climits>
#include <system_error>
#include <utility>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include "subscriptions/core/AddressRules.h"
#include "support/core/TextScanner.h"
#include "support/core/WholeFile.h"
#include "support/core/Xml.h"

namespace tamsik {
namespace {

// No network, no external DTD, no declared entity: an external one is never read, and an
// internal one never expands.
constexpr int kOpmlOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

XmlDocPtr Parse(std::string_view bytes, const char* encoding) {
    return ReadXml(bytes, encoding, kOpmlOptions);
}

// The encoding the XML declaration names, lower case; empty when there is none.
std::string DeclaredEncoding(std::string_view bytes) {
    const std::size_t end = bytes.find("?>");
    if (!bytes.starts_with("<?xml") || end == std::string_view::npos) {
        return {};
    }
    const std::string_view declaration = bytes.substr(0, end);
    const std::size_t at = declaration.find("encoding");
    const std::size_t open = at == std::string_view::npos ? at : declaration.find_first_of("\"'", at);
    const std::size_t close =
        open == std::string_view::npos ? open : declaration.find(declaration[open], open + 1);
    if (close == std::string_view::npos) {
        return {};
    }
    std::string name(declaration.substr(open + 1, close - open - 1));
    for (char& c : name) {
        c = Lower(c);
    }
    return name;
}

// Lists are taken as strictly as any XML file: one that is not well-formed (cut short, a bare
// "&", an HTML entity) is refused whole rather than half listed. The encodings are read as they
// come, though: our earlier versions and many Windows programs wrote Windows-1252 bytes under an
// ISO-8859-1 label or under none, so the label is read as its superset and a file that is not
// UTF-8 where UTF-8 was meant is read again as Windows-1252.
XmlDocPtr ReadOpmlXml(std::string_view bytes) {
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT_MAX)) {
        return nullptr;
    }
    const std::string declared = DeclaredEncoding(bytes);
    if (declared == "iso-8859-1" || declared == "iso8859-1" || declared == "latin1" ||
        declared == "latin-1" || declared == "us-ascii" || declared == "ascii") {
        return Parse(bytes, "WINDOWS-1252");
    }
    if (XmlDocPtr doc = Parse(bytes, nullptr)) {
        return doc;
    }
    if (declared.empty() || declared == "utf-8" || declared == "utf8") {
        return Parse(bytes, "WINDOWS-1252");
    }
    return nullptr;
}

std::string ElementText(xmlNode* element) {
    if (element == nullptr) {
        return {};
    }
    const XmlCharPtr content(xmlNodeGetContent(element));
    return content == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(content.get()));
}

// Hand-edited lists carry a blank or a line break around an address now and then.
std::string Trimmed(std::string text) {
    constexpr std::string_view kBlanks = " \t\r\n";
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string::npos) {
        return {};
    }
    text.erase(text.find_last_not_of(kBlanks) + 1);
    text.erase(0, first);
    return text;
}

// Empty also when the element has no such attribute.
std::string AttributeText(xmlNode* element, std::string_view name) {
    return Attribute(element, name).value_or(std::string());
}

// The `text`, else the `title`; empty when both are.
std::string OutlineName(xmlNode* outline) {
    std::string name = AttributeText(outline, "text");
    return name.empty() ? AttributeText(outline, "title") : name;
}

bool HoldsOutlines(xmlNode* outline) {
    for (xmlNode* child = outline->children; child != nullptr; child = child->next) {
        if (IsElement(child, "outline")) {
            return true;
        }
    }
    return false;
}

// The outline children of `parent`, their own outline children after each, depth first;
// `groups` are the groups around `parent`.
void ReadOutlines(xmlNode* parent, const std::string& parentKey, std::vector<OpmlGroup>& groups,
                  std::vector<OpmlFeed>& feeds) {
    int position = 0;
    for (xmlNode* child = parent->children; child != nullptr; child = child->next) {
        if (!IsElement(child, "outline")) {
            continue;
        }
        std::string key =
            parentKey.empty() ? std::to_string(position) : parentKey + "/" + std::to_string(position);
        ++position;
        std::string name = OutlineName(child);
        if (std::optional<std::string> xmlUrl = Attribute(child, "xmlUrl")) {
            std::string address = Trimmed(std::move(*xmlUrl));
            if (IsImportableAddress(address)) {
                feeds.push_back({key, name.empty() ? address : name, std::move(address),
                                 Attribute(child, "description"), groups});
            }
        }
        if (!HoldsOutlines(child)) {
            continue;
        }
        const bool named = !name.empty();
        if (named) {
            groups.push_back({key, std::move(name)});
        }
        ReadOutlines(child, key, groups, feeds);
        if (named) {
            groups.pop_back();
        }
    }
}

} // namespace

bool IsImportableAddress(std::string_view address) {
    if (!IsWebAddress(address) && !address.starts_with(address_rules::kFeedPrefix)) {
        return false;
    }
    const LoadFileTarget target = LoadFileTargetFor(address);
    // "feed:" alone would name "http://" and nothing after it.
    return target.action == LoadFileAction::Download && target.address != address_rules::kHttpPrefix &&
           target.address != address_rules::kHttpsPrefix;
}

std::string ImportAddress(std::string_view address) {
    return LoadFileTargetFor(address).address;
}

std::optional<OpmlList> ReadOpml(std::string_view bytes) {
    const XmlDocPtr doc = ReadOpmlXml(bytes);
    xmlNode* opml = RootElement(doc.get(), "opml");
    if (opml == nullptr) {
        return std::nullopt;
    }
    OpmlList list;
    list.title = ElementText(ChildElement(ChildElement(opml, "head"), "title"));
    if (xmlNode* body = ChildElement(opml, "body")) {
        std::vector<OpmlGroup> groups;
        ReadOutlines(body, {}, groups, list.feeds);
    }
    return list;
}

std::optional<OpmlList> ReadOpmlFile(const std::filesystem::path& path) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size > kMaximumOpmlSize) {
        return std::nullopt;
    }
    const std::optional<std::string> bytes = ReadWholeFile(path);
    if (!bytes || bytes->size() > kMaximumOpmlSize) {
        return std::nullopt;
    }
    return ReadOpml(*bytes);
}

} // namespace tamsik
