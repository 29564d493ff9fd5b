#include "subscriptions/core/FeedParser.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include <libxml/uri.h>

#include "subscriptions/core/FeedFieldText.h"
#include "support/core/HtmlText.h"
#include "support/core/TextScanner.h"

// Where each field comes from, by format. "then" gives the fallbacks in order.
//
// channel          RSS 0.91 / 0.92 / 2.0        RDF 1.0                 Atom 0.3            Atom 1.0
// title            title then dc:title           channel/title then      title               title
//                                                dc:title
// link             link                          channel/link            link alternate      link alternate
// description      description then              channel/description     tagline             subtitle
//                  itunes:summary then           then dc:description
//                  dc:description
// language         language then dc:language     dc:language             xml:lang            xml:lang
// copyright        copyright then dc:rights      dc:rights               copyright           rights
// managingEditor   managingEditor then           dc:creator then         author/name         author/name
//                  dc:creator then dc:publisher  dc:publisher
// webMaster        webMaster                     -                       -                   -
// ttl              ttl then sy:updatePeriod and sy:updateFrequency, in minutes (every format)
// image            image then itunes:image       image (sibling)         -                   logo then icon
//
// item             RSS                           RDF                     Atom 0.3            Atom 1.0
// title            title then dc:title           title then dc:title     title               title
// link             link then a permalink guid    link                    link alternate      link alternate
// description      the longer of description     the longer of           the longer of       the longer of
//                  and content:encoded, then     description and         summary and         summary and
//                  dc:description                content:encoded, then   content             content
//                                                dc:description
// category         every category then           dc:subject              dc:subject          every
// category/@term
//                  dc:subject
// author           author then dc:creator then   dc:creator              author/name, else   author/name,
// else the
//                  itunes:author                                         the feed's          feed's
// comments         comments                      -                       link replies        link replies
// pubDate          pubDate then dc:date          dc:date                 issued then         published then
//                                                                        modified then       updated
//                                                                        created
// guid             guid                          @rdf:about              id                  id
// source           source and its @url           -                       -                   source/title and
// link enclosure        enclosure @url @type @length  -                       link enclosure      link
// enclosure
//
// Each field is plain text or HTML by the rules of FeedFieldText.h: descriptions and the channel's
// description are HTML, every other text is plain. Relative addresses are read against the
// xml:base in force where they stand, in every format.

namespace tamsik {
namespace {

constexpr std::string_view kRdfNs = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";
constexpr std::string_view kRss10Ns = "http://purl.org/rss/1.0/";
constexpr std::string_view kRss090Ns = "http://my.netscape.com/rdf/simple/0.9/";
constexpr std::string_view kAtom10Ns = "http://www.w3.org/2005/Atom";
constexpr std::string_view kAtom03Ns = "http://purl.org/atom/ns#";
constexpr std::string_view kDcNs = "http://purl.org/dc/elements/1.1/";
constexpr std::string_view kContentNs = "http://purl.org/rss/1.0/modules/content/";
constexpr std::string_view kWfwNs = "http://wellformedweb.org/CommentAPI/";
constexpr std::string_view kItunesNs = "http://www.itunes.com/dtds/podcast-1.0.dtd";
constexpr std::string_view kSyNs = "http://purl.org/rss/1.0/modules/syndication/";
// Namespaces some generators put RSS 2.0 in.
constexpr std::string_view kUserlandRssNs = "http://backend.userland.com/rss2";
constexpr std::string_view kHarvardRssNs = "http://blogs.law.harvard.edu/tech/rss";

std::string_view NamespaceOf(const xmlNode* node) {
    return node->ns == nullptr ? "" : TextView(node->ns->href);
}

bool IsNamed(const xmlNode* node, std::string_view ns, std::string_view name) {
    return node != nullptr && node->type == XML_ELEMENT_NODE && TextView(node->name) == name &&
           NamespaceOf(node) == ns;
}

// The namespace of the core elements of a format: RSS has none.
std::string_view CoreNamespace(FeedFormat format) {
    // The three RSS versions share the default branch, so to the lookups an RSS 0.91 item and an
    // RSS 2.0 item look the same.
    switch (format) {
    case FeedFormat::Rdf10:
        return kRss10Ns;
    case FeedFormat::Atom03:
        return kAtom03Ns;
    case FeedFormat::Atom10:
        return kAtom10Ns;
    default:
        return "";
    }
}

bool IsAtom(FeedFormat format) {
    return format == FeedFormat::Atom03 || format == FeedFormat::Atom10;
}

// Looks at direct children and returns the first match; later duplicates are ignored. A null
// parent gives null, which lets lookups be nested without checks between them, as in
// AtomPersonName.
xmlNode* Child(const xmlNode* parent, std::string_view ns, std::string_view name) {
    if (parent == nullptr) {
        return nullptr;
    }
    for (xmlNode* child = parent->children; child != nullptr; child = child->next) {
        if (IsNamed(child, ns, name)) {
            return child;
        }
    }
    return nullptr;
}

// Returns a copy, so the result outlives the libxml2 string or temporary it was cut from.
std::string Trimmed(std::string_view text) {
    return std::string(TrimBlanks(text));
}

// A missing attribute and a blank one both give an empty string, so callers cannot tell them
// apart. The cast is there for the parameter type of Attribute.
std::string AttributeOf(const xmlNode* node, std::string_view name) {
    return Trimmed(Attribute(const_cast<xmlNode*>(node), name).value_or(""));
}

// The first of the candidates that is present and not empty.
template <typename... Candidates>
std::string FirstOf(Candidates&&... candidates) {
    std::string chosen;
    const auto takeIfNoneYet = [&chosen](auto& candidate) {
        if (chosen.empty()) {
            chosen = candidate();
        }
    };
    (takeIfNoneYet(candidates), ...);
    return chosen;
}

// Judges by what stands before the first colon: "mailto:x" has a scheme, while "/a:b" has none
// because '/' is not allowed there, and ":x" has none because nothing precedes the colon.
bool HasScheme(std::string_view address) {
    const std::size_t colon = address.find(':');
    return colon != std::string_view::npos && colon > 0 &&
           std::all_of(address.begin(), address.begin() + static_cast<std::ptrdiff_t>(colon),
                       [](char c) { return IsLetter(c) || IsDigit(c) || c == '+' || c == '-' || c == '.'; });
}

// The xml:base in force at `node`; empty when there is none.
std::string BaseAt(const xmlNode* node) {
    const XmlCharPtr base(xmlNodeGetBase(node->doc, node));
    return std::string(TextView(base.get()));
}

std::string ResolvedAgainstBase(xmlDoc* doc, const xmlNode* node, const std::string& address) {
    if (address.empty() || HasScheme(address)) {
        return address;
    }
    const XmlCharPtr base(xmlNodeGetBase(doc, node));
    if (!base) {
        return address;
    }
    const XmlCharPtr resolved(xmlBuildURI(reinterpret_cast<const xmlChar*>(address.c_str()), base.get()));
    return resolved ? std::string(TextView(resolved.get())) : address;
}

// Atom links by relation; an alternate link is one without rel or with rel="alternate".
const xmlNode* AtomLink(const xmlNode* parent, std::string_view ns, std::string_view relation) {
    // Holds the first alternate link of another type, used only if no web page link turns up.
    const xmlNode* found = nullptr;
    for (xmlNode* child = parent == nullptr ? nullptr : parent->children; child != nullptr;
         child = child->next) {
        if (!IsNamed(child, ns, "link")) {
            continue;
        }
        std::string rel = AttributeOf(child, "rel");
        if (rel.empty()) {
            rel = "alternate";
        }
        if (rel != relation) {
            continue;
        }
        const std::string type = AttributeOf(child, "type");
        // For an alternate link, one that is HTML or names no type wins at once, even after
        // others: given "application/json" and then "text/html", the second is returned. For other
        // relations the first match is taken whatever its type.
        if (relation != "alternate" || type.empty() || type == "text/html") {
            return child;
        }
        if (found == nullptr) {
            found = child;
        }
    }
    return found;
}

std::string AtomLinkAddress(xmlDoc* doc, const xmlNode* parent, std::string_view ns,
                            std::string_view relation) {
    const xmlNode* link = AtomLink(parent, ns, relation);
    // The link element itself is passed as the node, so an xml:base on it counts. A link without
    // href gives an empty address.
    return link == nullptr ? std::string() : ResolvedAgainstBase(doc, link, AttributeOf(link, "href"));
}

// Accepts a number only if it fills the whole text between the blanks. "12" passes; "", "12px" and
// "+12" do not, nor does a value too large for the integer type.
template <typename Integer>
std::optional<Integer> WholeNumber(std::string_view text) {
    text = TrimBlanks(text);
    Integer value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end check refuses trailing characters, which from_chars by itself would leave unread and
    // still report success.
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// -1 stands for a size that is missing or unusable: "88" gives 88, while "88px" and "40000", which
// exceeds 16 bits, give -1.
std::int16_t ImageMeasure(const xmlNode* node) {
    return WholeNumber<std::int16_t>(TextOf(node)).value_or(std::int16_t{-1});
}

// sy:updatePeriod and sy:updateFrequency as minutes: "hourly" and 2 is every 30 minutes.
std::string SyndicationTtl(const xmlNode* channel) {
    // The period is required; a frequency without one says nothing and gives an empty result, as
    // does a period name not in the table. Names are compared in lower case as written there.
    const xmlNode* period = Child(channel, kSyNs, "updatePeriod");
    if (period == nullptr) {
        return {};
    }
    struct Period {
        std::string_view name;
        int minutes;
    };
    // A month counts as 30 days and a year as 365: 30 times 1440 is 43200 minutes.
    constexpr Period kPeriods[] = {
        {"hourly", 60}, {"daily", 1440}, {"weekly", 10080}, {"monthly", 43200}, {"yearly", 525600}};
    const std::string name = TextOf(period);
    const auto found = std::find_if(std::begin(kPeriods), std::end(kPeriods),
                                    [&](const Period& candidate) { return candidate.name == name; });
    if (found == std::end(kPeriods)) {
        return {};
    }
    // A frequency that is missing or not a whole number counts as once per period.
    const int frequency = WholeNumber<int>(TextOf(Child(channel, kSyNs, "updateFrequency"))).value_or(1);
    // The division rounds down, so "daily" and 7 give 205, and the result is held at 1 or more:
    // "hourly" and 100 would otherwise give 0. Zero or a negative frequency falls back to the
    // whole period, which also keeps the division from dividing by zero.
    return std::to_string(frequency > 0 ? std::max(1, found->minutes / frequency) : found->minutes);
}

// Flags are only ever switched on, so one record can be passed through the channel and then its
// items and ends up with the union of what they use. Only direct children are examined, not deeper
// descendants.
void NoteExtensions(const xmlNode* parent, FeedExtensions& extensions) {
    for (const xmlNode* child = parent->children; child != nullptr; child = child->next) {
        if (child->type != XML_ELEMENT_NODE || child->ns == nullptr) {
            continue;
        }
        const std::string_view ns = NamespaceOf(child);
        extensions.content = extensions.content || ns == kContentNs;
        extensions.wellFormedWeb = extensions.wellFormedWeb || ns == kWfwNs;
        extensions.dublinCore = extensions.dublinCore || ns == kDcNs;
        extensions.itunes = extensions.itunes || ns == kItunesNs;
    }
}

std::string JoinedTexts(const xmlNode* parent, FeedFormat format, std::string_view ns, std::string_view name,
                        std::string_view attribute = {}) {
    std::string joined;
    for (const xmlNode* child = parent->children; child != nullptr; child = child->next) {
        if (!IsNamed(child, ns, name)) {
            continue;
        }
        const std::string text =
            attribute.empty() ? FieldPlainText(child, format) : OnOneLine(AttributeOf(child, attribute));
        if (!text.empty()) {
            joined += joined.empty() ? text : ", " + text;
        }
    }
    return joined;
}

std::string AtomPersonName(const xmlNode* parent, std::string_view ns) {
    return OnOneLine(TextOf(Child(Child(parent, ns, "author"), ns, "name")));
}

// An address a field holds, read against the xml:base in force there.
std::string AddressIn(const xmlNode* field) {
    return field == nullptr ? std::string() : ResolvedAgainstBase(field->doc, field, TextOf(field));
}

std::string AddressAttribute(const xmlNode* element, std::string_view name) {
    return ResolvedAgainstBase(element->doc, element, AttributeOf(element, name));
}

FeedImage RssImage(const xmlNode* image, FeedFormat format, std::string_view ns) {
    FeedImage result;
    result.url = AddressIn(Child(image, ns, "url"));
    result.title = FieldPlainText(Child(image, ns, "title"), format);
    result.link = AddressIn(Child(image, ns, "link"));
    result.width = ImageMeasure(Child(image, ns, "width"));
    result.height = ImageMeasure(Child(image, ns, "height"));
    result.description = FieldPlainText(Child(image, ns, "description"), format);
    return result;
}

// A channel picture given by its address alone stands for the channel itself.
FeedImage PictureOf(std::string url, const ParsedChannel& channel) {
    // Title and link are copied as they stand at the call, so the channel must have both filled in
    // beforehand.
    FeedImage image;
    image.url = std::move(url);
    image.title = channel.title;
    image.link = channel.link;
    return image;
}

// In RDF the channel is a child of the root beside the items, so it holds the feed's fields but is
// not where ItemContainer looks for items.
xmlNode* RdfChannel(xmlDoc* doc) {
    return Child(xmlDocGetRootElement(doc), kRss10Ns, "channel");
}

} // namespace

// A number outside 0 to 5 gives an empty name.
std::string_view FeedFormatName(int format) {
    switch (format) {
    case 0:
        return "RSS 0.91";
    case 1:
        return "RSS 0.92";
    case 2:
        return "RDF 1.0";
    case 3:
        return "RSS 2.0";
    case 4:
        return "Atom 0.3";
    case 5:
        return "Atom 1.0";
    default:
        return "";
    }
}

FeedKind DetectFeed(xmlDoc* doc) {
    const xmlNode* root = doc == nullptr ? nullptr : xmlDocGetRootElement(doc);
    if (root == nullptr) {
        return {FeedLoad::NotAFeed};
    }
    std::string name(TextView(root->name));
    std::transform(name.begin(), name.end(), name.begin(), Lower);
    if (name == "html") {
        return {FeedLoad::NotAFeed};
    }
    if (IsNamed(root, "", "rss")) {
        const std::string version = AttributeOf(root, "version");
        if (version == "0.91") {
            return {FeedLoad::Loaded, FeedFormat::Rss091};
        }
        if (version == "0.92") {
            return {FeedLoad::Loaded, FeedFormat::Rss092};
        }
        // 0.93 and 0.94 were drafts on the way to 2.0, and many feeds leave the version out.
        if (version.empty() || version == "0.93" || version == "0.94" || version == "2.0" ||
            version == "2.0.1" || version == "2.01") {
            return {FeedLoad::Loaded, FeedFormat::Rss20};
        }
        return {FeedLoad::UnsupportedRss};
    }
    if (IsNamed(root, kRdfNs, "RDF")) {
        if (Child(root, kRss10Ns, "channel") != nullptr) {
            return {FeedLoad::Loaded, FeedFormat::Rdf10};
        }
        if (Child(root, kRss090Ns, "channel") != nullptr) {
            return {FeedLoad::UnsupportedRss};
        }
        return {FeedLoad::UnknownFormat};
    }
    if (IsNamed(root, kAtom10Ns, "feed")) {
        return {FeedLoad::Loaded, FeedFormat::Atom10};
    }
    if (IsNamed(root, kAtom03Ns, "feed")) {
        return AttributeOf(root, "version") == "0.3" ? FeedKind{FeedLoad::Loaded, FeedFormat::Atom03}
                                                     : FeedKind{FeedLoad::UnsupportedAtom};
    }
    return {FeedLoad::UnknownFormat};
}

namespace {

// The first element among `node` and the siblings after it.
xmlNode* ElementFrom(xmlNode* node) {
    while (node != nullptr && node->type != XML_ELEMENT_NODE) {
        node = node->next;
    }
    return node;
}

// Every element of the tree under `root` in `ns` leaves it; walked without recursion.
void LeaveNamespace(xmlNode* root, std::string_view ns) {
    xmlNode* node = root;
    while (node != nullptr) {
        if (node->ns != nullptr && NamespaceOf(node) == ns) {
            xmlSetNs(node, nullptr);
        }
        if (xmlNode* child = ElementFrom(node->children)) {
            node = child;
            continue;
        }
        while (node != root) {
            if (xmlNode* next = ElementFrom(node->next)) {
                node = next;
                break;
            }
            node = node->parent;
        }
        if (node == root) {
            return;
        }
    }
}

// Unlinks and frees the root's default declaration of `ns`, which no element uses any more.
void DropDefaultDeclaration(xmlNode* root, std::string_view ns) {
    for (xmlNs** link = &root->nsDef; *link != nullptr; link = &(*link)->next) {
        xmlNs* declaration = *link;
        if (declaration->prefix == nullptr && TextView(declaration->href) == ns) {
            *link = declaration->next;
            declaration->next = nullptr;
            xmlFreeNs(declaration);
            return;
        }
    }
}

} // namespace

void UnwrapRssNamespace(xmlDoc* doc) {
    xmlNode* root = doc == nullptr ? nullptr : xmlDocGetRootElement(doc);
    if (root == nullptr || root->ns == nullptr || TextView(root->name) != "rss") {
        return;
    }
    const std::string ns(NamespaceOf(root));
    if (ns != kUserlandRssNs && ns != kHarvardRssNs && !Attribute(root, "version")) {
        return;
    }
    LeaveNamespace(root, ns);
    DropDefaultDeclaration(root, ns);
}

// RDF and Atom items sit directly under the root, RSS items inside the channel. The result is null
// for an RSS document without a channel, which callers must allow for.
xmlNode* ItemContainer(xmlDoc* doc, FeedFormat format) {
    xmlNode* root = xmlDocGetRootElement(doc);
    if (format == FeedFormat::Rdf10 || IsAtom(format)) {
        return root;
    }
    return Child(root, "", "channel");
}

bool IsItemElement(const xmlNode* node, FeedFormat format) {
    return IsNamed(node, CoreNamespace(format), IsAtom(format) ? "entry" : "item");
}

// The preferred format is tried first because the RSS versions cannot be told apart from an item
// alone: with Rss091 preferred a plain item stays Rss091, while with an Atom format preferred the
// same item is reported as Rss20. An element that is no item in any of these formats gives no
// value.
std::optional<FeedFormat> ItemFormatOf(const xmlNode* node, FeedFormat preferred) {
    if (IsItemElement(node, preferred)) {
        return preferred;
    }
    for (const FeedFormat format :
         {FeedFormat::Rss20, FeedFormat::Rdf10, FeedFormat::Atom10, FeedFormat::Atom03}) {
        if (IsItemElement(node, format)) {
            return format;
        }
    }
    return std::nullopt;
}

// Items come in document order. The pointers belong to the document and are valid only while it
// lives and the items stay in it. A missing container gives an empty list.
std::vector<xmlNode*> ItemElements(xmlDoc* doc, FeedFormat format) {
    std::vector<xmlNode*> items;
    const xmlNode* container = ItemContainer(doc, format);
    for (xmlNode* child = container == nullptr ? nullptr : container->children; child != nullptr;
         child = child->next) {
        if (IsItemElement(child, format)) {
            items.push_back(child);
        }
    }
    return items;
}

namespace {

struct DescriptionField {
    const xmlNode* node = nullptr;
    std::string html;
};

DescriptionField Longer(DescriptionField first, DescriptionField second) {
    return second.html.size() > first.html.size() ? std::move(second) : std::move(first);
}

// The longer of the summary and the full text, then Dublin Core's description.
DescriptionField ItemDescriptionField(const xmlNode* item, FeedFormat format) {
    const std::string_view ns = CoreNamespace(format);
    const auto field = [&](std::string_view fieldNs, std::string_view name) {
        const xmlNode* node = Child(item, fieldNs, name);
        return DescriptionField{node, FieldHtml(node, format)};
    };
    if (IsAtom(format)) {
        return Longer(field(ns, "summary"), field(ns, "content"));
    }
    DescriptionField chosen = Longer(field(ns, "description"), field(kContentNs, "encoded"));
    return chosen.html.empty() ? field(kDcNs, "description") : chosen;
}

// The subtitle or tagline, else the first of the description, the iTunes summary and Dublin
// Core's description that says something.
DescriptionField ChannelDescriptionField(xmlDoc* doc, FeedFormat format) {
    const std::string_view ns = CoreNamespace(format);
    const auto field = [format](const xmlNode* node) {
        return DescriptionField{node, FieldHtml(node, format)};
    };
    if (IsAtom(format)) {
        return field(
            Child(xmlDocGetRootElement(doc), ns, format == FeedFormat::Atom10 ? "subtitle" : "tagline"));
    }
    const xmlNode* channel = format == FeedFormat::Rdf10 ? RdfChannel(doc) : ItemContainer(doc, format);
    for (const auto& [fieldNs, name] :
         {std::pair{ns, "description"}, std::pair{kItunesNs, "summary"}, std::pair{kDcNs, "description"}}) {
        DescriptionField found = field(Child(channel, fieldNs, name));
        if (!found.html.empty()) {
            return found;
        }
    }
    return {};
}

} // namespace

ParsedChannel ParseChannel(xmlDoc* doc, FeedFormat format, FeedExtensions& extensions) {
    ParsedChannel channel;
    xmlNode* root = xmlDocGetRootElement(doc);
    if (IsAtom(format)) {
        const std::string_view ns = CoreNamespace(format);
        NoteExtensions(root, extensions);
        channel.title = FieldPlainText(Child(root, ns, "title"), format);
        channel.link = AtomLinkAddress(doc, root, ns, "alternate");
        channel.description = ChannelDescriptionField(doc, format).html;
        const XmlCharPtr language(xmlNodeGetLang(root));
        channel.language = Trimmed(TextView(language.get()));
        channel.copyright =
            FieldPlainText(Child(root, ns, format == FeedFormat::Atom10 ? "rights" : "copyright"), format);
        channel.managingEditor = AtomPersonName(root, ns);
        channel.ttl = SyndicationTtl(root);
        const xmlNode* logo = Child(root, ns, "logo");
        if (logo == nullptr) {
            logo = Child(root, ns, "icon");
        }
        if (logo != nullptr) {
            channel.image = PictureOf(AddressIn(logo), channel);
        }
        return channel;
    }

    const std::string_view ns = CoreNamespace(format);
    const xmlNode* element = format == FeedFormat::Rdf10 ? RdfChannel(doc) : ItemContainer(doc, format);
    if (element == nullptr) {
        return channel;
    }
    NoteExtensions(element, extensions);
    const auto plain = [&](std::string_view fieldNs, std::string_view name) {
        return FieldPlainText(Child(element, fieldNs, name), format);
    };
    channel.title = FirstOf([&] { return plain(ns, "title"); }, [&] { return plain(kDcNs, "title"); });
    channel.link = AddressIn(Child(element, ns, "link"));
    channel.description = ChannelDescriptionField(doc, format).html;
    channel.language = FirstOf([&] { return TextOf(Child(element, ns, "language")); },
                               [&] { return TextOf(Child(element, kDcNs, "language")); });
    channel.copyright =
        FirstOf([&] { return plain(ns, "copyright"); }, [&] { return plain(kDcNs, "rights"); });
    channel.managingEditor =
        FirstOf([&] { return plain(ns, "managingEditor"); }, [&] { return plain(kDcNs, "creator"); },
                [&] { return plain(kDcNs, "publisher"); });
    channel.webMaster = plain(ns, "webMaster");
    channel.ttl =
        FirstOf([&] { return TextOf(Child(element, ns, "ttl")); }, [&] { return SyndicationTtl(element); });
    const xmlNode* image =
        format == FeedFormat::Rdf10 ? Child(root, kRss10Ns, "image") : Child(element, ns, "image");
    if (image != nullptr) {
        channel.image = RssImage(image, format, ns);
    } else if (const xmlNode* artwork = Child(element, kItunesNs, "image")) {
        channel.image = PictureOf(AddressAttribute(artwork, "href"), channel);
    }
    return channel;
}

std::string ChannelDescriptionBase(xmlDoc* doc, FeedFormat format) {
    const xmlNode* field = ChannelDescriptionField(doc, format).node;
    return field == nullptr ? std::string() : BaseAt(field);
}

std::string ItemDescription(xmlNode* item, FeedFormat format) {
    return ItemDescriptionField(item, format).html;
}

std::string ItemDescriptionBase(xmlNode* item, FeedFormat format) {
    const xmlNode* field = ItemDescriptionField(item, format).node;
    return BaseAt(field == nullptr ? item : field);
}

ParsedItem ParseItem(xmlNode* item, FeedFormat format, FeedExtensions& extensions, bool withDescription) {
    ParsedItem parsed;
    NoteExtensions(item, extensions);
    if (withDescription) {
        parsed.description = ItemDescription(item, format);
    }
    const std::string_view ns = CoreNamespace(format);
    xmlDoc* doc = item->doc;
    if (IsAtom(format)) {
        parsed.title = FieldPlainText(Child(item, ns, "title"), format);
        parsed.link = AtomLinkAddress(doc, item, ns, "alternate");
        parsed.author = FirstOf(
            [&] { return AtomPersonName(item, ns); },
            [&] { return item->parent == nullptr ? std::string() : AtomPersonName(item->parent, ns); });
        parsed.comments = AtomLinkAddress(doc, item, ns, "replies");
        parsed.guid = TextOf(Child(item, ns, "id"));
        if (format == FeedFormat::Atom10) {
            parsed.category = JoinedTexts(item, format, ns, "category", "term");
            parsed.pubDate = FirstOf([&] { return TextOf(Child(item, ns, "published")); },
                                     [&] { return TextOf(Child(item, ns, "updated")); });
            if (const xmlNode* source = Child(item, ns, "source")) {
                parsed.source = FeedSource{FieldPlainText(Child(source, ns, "title"), format),
                                           AtomLinkAddress(doc, source, ns, "alternate")};
            }
        } else {
            parsed.category = JoinedTexts(item, format, kDcNs, "subject");
            parsed.pubDate = FirstOf([&] { return TextOf(Child(item, ns, "issued")); },
                                     [&] { return TextOf(Child(item, ns, "modified")); },
                                     [&] { return TextOf(Child(item, ns, "created")); });
        }
        if (const xmlNode* enclosure = AtomLink(item, ns, "enclosure")) {
            parsed.enclosure =
                FeedEnclosure{ResolvedAgainstBase(doc, enclosure, AttributeOf(enclosure, "href")),
                              AttributeOf(enclosure, "type"),
                              WholeNumber<std::int32_t>(AttributeOf(enclosure, "length")).value_or(0)};
        }
        return parsed;
    }

    const auto plain = [&](std::string_view fieldNs, std::string_view name) {
        return FieldPlainText(Child(item, fieldNs, name), format);
    };
    parsed.title = FirstOf([&] { return plain(ns, "title"); }, [&] { return plain(kDcNs, "title"); });
    parsed.author = FirstOf([&] { return plain(ns, "author"); }, [&] { return plain(kDcNs, "creator"); },
                            [&] { return plain(kItunesNs, "author"); });
    parsed.category = FirstOf([&] { return JoinedTexts(item, format, ns, "category"); },
                              [&] { return JoinedTexts(item, format, kDcNs, "subject"); });
    parsed.comments = AddressIn(Child(item, ns, "comments"));
    parsed.pubDate = FirstOf([&] { return TextOf(Child(item, ns, "pubDate")); },
                             [&] { return TextOf(Child(item, kDcNs, "date")); });
    const xmlNode* guid = Child(item, ns, "guid");
    parsed.guid = format == FeedFormat::Rdf10 ? AttributeOf(item, "about") : TextOf(guid);
    // A guid is the item's address unless it says isPermaLink="false".
    const bool guidIsLink = guid != nullptr && AttributeOf(guid, "isPermaLink") != "false" &&
                            (parsed.guid.starts_with("http://") || parsed.guid.starts_with("https://"));
    parsed.link = FirstOf([&] { return AddressIn(Child(item, ns, "link")); },
                          [&] { return guidIsLink ? parsed.guid : std::string(); });
    if (const xmlNode* source = Child(item, ns, "source")) {
        parsed.source = FeedSource{FieldPlainText(source, format), AddressAttribute(source, "url")};
    }
    if (const xmlNode* enclosure = Child(item, ns, "enclosure")) {
        parsed.enclosure =
            FeedEnclosure{AddressAttribute(enclosure, "url"), AttributeOf(enclosure, "type"),
                          WholeNumber<std::int32_t>(AttributeOf(enclosure, "length")).value_or(0)};
    }
    return parsed;
}

// Removes the direct children that are nothing but white space; blanks deeper down and CDATA
// sections stay. Null is accepted. Pointers to the removed nodes are invalid afterwards.
void DropBlankChildren(xmlNode* element) {
    for (xmlNode* child = element == nullptr ? nullptr : element->children; child != nullptr;) {
        // The next sibling is fetched before the node is freed, as its links cannot be read after
        // that.
        xmlNode* next = child->next;
        if (child->type == XML_TEXT_NODE && xmlIsBlankNode(child) != 0) {
            // Freeing a node does not take it out of the tree, so it has to be unlinked first or
            // its neighbours would point to freed memory.
            xmlUnlinkNode(child);
            xmlFreeNode(child);
        }
        child = next;
    }
}

namespace {

// The indenting save puts the elements that hold no text on lines of their own, inside a field
// too, where the blanks it adds become part of the value: an Atom xhtml title
// "<b>Un</b><i>deux</i>" would read "Un deux" after a save, and an untitled entry whose content is
// two XHTML paragraphs would look like another entry to the next merge. A field that holds
// elements and no text gets an empty text node, which writes nothing but tells the writer to
// leave the field as it came.
void KeepLayoutOfField(xmlNode* field) {
    // Comments and other nodes beside the fields have no layout to keep.
    if (field->type != XML_ELEMENT_NODE) {
        return;
    }
    bool holdsElements = false;
    for (const xmlNode* child = field->children; child != nullptr; child = child->next) {
        // Text of any kind, blank text included, already makes the writer leave the element alone,
        // so no marker is needed. It also makes a second call harmless: it finds the first marker
        // and stops.
        if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE ||
            child->type == XML_ENTITY_REF_NODE) {
            return;
        }
        holdsElements = holdsElements || child->type == XML_ELEMENT_NODE;
    }
    // An empty field, or one holding only comments, has no child elements that could be moved to
    // new lines. Past this point the field has at least one child, which the insertion below
    // relies on.
    if (!holdsElements) {
        return;
    }
    if (xmlNode* marker = xmlNewDocText(field->doc, reinterpret_cast<const xmlChar*>(""))) {
        // From here the tree owns the marker.
        xmlAddPrevSibling(field->children, marker);
    }
}

// Items and the elements listed in the structure are left out, because a marker in them would stop
// the indentation of their whole content. The list may contain nulls; they match no child.
void KeepLayoutOfFields(xmlNode* parent, const std::vector<const xmlNode*>& structure, FeedFormat format) {
    for (xmlNode* child = parent == nullptr ? nullptr : parent->children; child != nullptr;
         child = child->next) {
        if (!IsItemElement(child, format) &&
            std::find(structure.begin(), structure.end(), child) == structure.end()) {
            KeepLayoutOfField(child);
        }
    }
}

} // namespace

// Clears the old white space between the structural elements so that libxml2 can indent them anew,
// since it does not indent inside an element that has text children. Blanks inside the fields are
// kept, being part of their values.
void DropStructuralBlanks(xmlDoc* doc, FeedFormat format) {
    xmlNode* root = xmlDocGetRootElement(doc);
    DropBlankChildren(root);
    xmlNode* container = ItemContainer(doc, format);
    // For RDF and Atom the container is the root itself, already handled above; only RSS has a
    // separate channel here.
    if (container != root) {
        DropBlankChildren(container);
    }
    xmlNode* rdfChannel = format == FeedFormat::Rdf10 ? RdfChannel(doc) : nullptr;
    DropBlankChildren(rdfChannel);
    // For RSS this keeps the channel, and for RDF the channel beside the items, from being taken
    // for a field of the root. Null entries stand for parts the format does not have.
    const std::vector<const xmlNode*> structure{root, container, rdfChannel};
    // The container is replaced by null when it is the root, so that the same children are not
    // gone through twice.
    for (xmlNode* parent : {root, container == root ? nullptr : container, rdfChannel}) {
        KeepLayoutOfFields(parent, structure, format);
    }
    // Each item is cleared first and its fields marked after, so the item's own elements are put
    // on separate lines while the content of its fields stays as it came.
    for (xmlNode* child = container == nullptr ? nullptr : container->children; child != nullptr;
         child = child->next) {
        if (IsItemElement(child, format)) {
            DropBlankChildren(child);
            KeepLayoutOfFields(child, structure, format);
        }
    }
}

} // namespace tamsik
