#include "subscriptions/core/FeedDocument.h"

#include <string>
#include <string_view>
#include <utility>

#include <libxml/tree.h>

#include "subscriptions/core/FeedParser.h"
#include "subscriptions/core/FeedXml.h"
#include "subscriptions/core/ItemIdentity.h"
#include "subscriptions/core/ItemWriter.h"
#include "support/core/GeneralDate.h"
#include "support/core/WholeFile.h"
#include "support/core/modTimeZone.h"

namespace tamsik {
namespace {

constexpr std::size_t kMaximumItems = 32767;

// The item state lives in attributes of this namespace on each item element.
constexpr const char* kStateNamespace = "urn:tamsik:item-state";
constexpr const char* kStatePrefix = "tamsik";
constexpr const char* kReadAttribute = "read";
constexpr const char* kDeletedAttribute = "deleted";
constexpr const char* kDownloadedAttribute = "downloaded";

const xmlChar* Text(const char* text) {
    return reinterpret_cast<const xmlChar*>(text);
}

bool NamedWithPrefix(const xmlChar* name, const std::string& prefix) {
    const std::string_view text(reinterpret_cast<const char*>(name));
    return text.size() > prefix.size() && text.starts_with(prefix) && text[prefix.size()] == ':';
}

// Whether `prefix` already means something under `node`: declared there for another namespace,
// or written literally in a name without a declaration, which recovery keeps as it is and which a
// declaration of ours would turn into one of our marks.
bool PrefixTaken(const xmlNode* node, const std::string& prefix) {
    for (const xmlNs* ns = node->nsDef; ns != nullptr; ns = ns->next) {
        if (ns->prefix != nullptr && prefix == reinterpret_cast<const char*>(ns->prefix) &&
            xmlStrEqual(ns->href, Text(kStateNamespace)) == 0) {
            return true;
        }
    }
    if (node->ns == nullptr && NamedWithPrefix(node->name, prefix)) {
        return true;
    }
    for (const xmlAttr* attribute = node->properties; attribute != nullptr; attribute = attribute->next) {
        if (attribute->ns == nullptr && NamedWithPrefix(attribute->name, prefix)) {
            return true;
        }
    }
    for (const xmlNode* child = node->children; child != nullptr; child = child->next) {
        if (child->type == XML_ELEMENT_NODE && PrefixTaken(child, prefix)) {
            return true;
        }
    }
    return false;
}

// A declaration our marks can be written with: attributes take no default namespace, and a
// prefix that is no name (which recovery lets through) would make the saved file ill-formed.
bool UsableForAttributes(const xmlNs* ns) {
    return ns != nullptr && ns->prefix != nullptr && xmlValidateNCName(ns->prefix, 0) == 0;
}

// Whether `item` or one of its ancestors below `node` declares `prefix` again.
bool PrefixDeclaredBelow(const xmlNode* item, const xmlNode* node, const xmlChar* prefix) {
    for (const xmlNode* below = item; below != nullptr && below != node; below = below->parent) {
        for (const xmlNs* ns = below->nsDef; ns != nullptr; ns = ns->next) {
            if (xmlStrEqual(ns->prefix, prefix) != 0) {
                return true;
            }
        }
    }
    return false;
}

// A declaration of ours on `node` that `item` sees and our marks can be written with.
xmlNs* UsableDeclarationOn(xmlNode* node, const xmlNode* item) {
    for (xmlNs* ns = node->nsDef; ns != nullptr; ns = ns->next) {
        if (xmlStrEqual(ns->href, Text(kStateNamespace)) != 0 && UsableForAttributes(ns) &&
            !PrefixDeclaredBelow(item, node, ns->prefix)) {
            return ns;
        }
    }
    return nullptr;
}

// Our namespace as `item` sees it, declared on the root the first time a mark is written; an item
// not yet in the tree sees the root's declaration, as it will once it is in. A feed that uses our
// usual prefix for a namespace of its own gets another prefix for ours ("tamsik1", ...), or its
// marks would be written without their namespace and be lost at the next load; so does one whose
// item gives our prefix to another namespace, hiding the root's declaration.
xmlNs* StateNamespace(xmlNode* item) {
    xmlNode* root = xmlDocGetRootElement(item->doc);
    bool reachedRoot = false;
    for (xmlNode* node = item; node != nullptr && !reachedRoot; node = node->parent) {
        reachedRoot = node == root;
        if (xmlNs* ns = UsableDeclarationOn(node, item)) {
            return ns;
        }
    }
    if (!reachedRoot) {
        if (xmlNs* ns = UsableDeclarationOn(root, item)) {
            return ns;
        }
    }
    std::string prefix = kStatePrefix;
    for (int suffix = 1; PrefixTaken(root, prefix); ++suffix) {
        prefix = kStatePrefix + std::to_string(suffix);
    }
    return xmlNewNs(root, Text(kStateNamespace), Text(prefix.c_str()));
}

std::optional<std::string> StateAttribute(xmlNode* item, const char* name) {
    const XmlCharPtr value(xmlGetNsProp(item, Text(name), Text(kStateNamespace)));
    if (!value) {
        return std::nullopt;
    }
    return std::string(reinterpret_cast<const char*>(value.get()));
}

struct ItemState {
    bool read = false;
    bool deleted = false;
    std::optional<std::string_view> downloaded;
};

// All three marks in one walk over the attributes, without copying them.
ItemState ReadState(const xmlNode* item) {
    ItemState state;
    for (const xmlAttr* attribute = item->properties; attribute != nullptr; attribute = attribute->next) {
        if (attribute->ns == nullptr || xmlStrEqual(attribute->ns->href, Text(kStateNamespace)) == 0) {
            continue;
        }
        const xmlNode* value = attribute->children;
        const std::string_view text =
            value != nullptr && value->type == XML_TEXT_NODE && value->next == nullptr
                ? std::string_view(reinterpret_cast<const char*>(value->content))
                : std::string_view();
        const std::string_view name(reinterpret_cast<const char*>(attribute->name));
        if (name == kReadAttribute) {
            state.read = text == "1";
        } else if (name == kDeletedAttribute) {
            state.deleted = text == "1";
        } else if (name == kDownloadedAttribute) {
            state.downloaded = text;
        }
    }
    return state;
}

void SetStateAttribute(xmlNode* item, const char* name, const std::string& value) {
    // Without its namespace a mark would be an attribute of the feed's, never read back.
    if (xmlNs* ns = StateNamespace(item)) {
        xmlSetNsProp(item, ns, Text(name), Text(value.c_str()));
    }
}

void SetStateFlag(xmlNode* item, const char* name, bool on) {
    if (on) {
        SetStateAttribute(item, name, "1");
    } else if (xmlAttr* attribute = xmlHasNsProp(item, Text(name), Text(kStateNamespace))) {
        xmlRemoveProp(attribute);
    }
}

bool IsBlankText(const xmlNode* node) {
    return node != nullptr && node->type == XML_TEXT_NODE && xmlIsBlankNode(node) != 0;
}

// Unlinks and frees an element with the indentation in front of it.
void RemoveElement(xmlNode* element) {
    if (IsBlankText(element->prev)) {
        xmlNode* indent = element->prev;
        xmlUnlinkNode(indent);
        xmlFreeNode(indent);
    }
    xmlUnlinkNode(element);
    xmlFreeNode(element);
}

const ParsedItem kNoItem;

} // namespace

void FeedDocument::DocDeleter::operator()(_xmlDoc* doc) const {
    xmlFreeDoc(doc);
}

FeedDocument::FeedDocument() = default;
FeedDocument::~FeedDocument() = default;

void FeedDocument::swap(FeedDocument& other) noexcept {
    std::swap(m_doc, other.m_doc);
    std::swap(m_path, other.m_path);
    std::swap(m_format, other.m_format);
    std::swap(m_channel, other.m_channel);
    std::swap(m_extensions, other.m_extensions);
    std::swap(m_items, other.m_items);
}

FeedLoad FeedDocument::load(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        return FeedLoad::FileNotFound;
    }
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size > kMaximumFeedFileSize) {
        return error ? FeedLoad::Unreadable : FeedLoad::TooLarge;
    }
    const std::optional<std::string> bytes = ReadWholeFile(path);
    if (!bytes) {
        return FeedLoad::Unreadable;
    }
    return loadBytes(*bytes, path);
}

FeedLoad FeedDocument::loadBytes(std::string_view bytes, const std::filesystem::path& path) {
    if (bytes.size() > kMaximumFeedFileSize) {
        return FeedLoad::TooLarge;
    }
    XmlDocPtr doc = ReadFeedXml(bytes);
    if (!doc) {
        return FeedLoad::NotAFeed;
    }
    UnwrapRssNamespace(doc.get());
    const FeedKind kind = DetectFeed(doc.get());
    if (kind.status != FeedLoad::Loaded) {
        return kind.status;
    }

    FeedExtensions extensions;
    ParsedChannel channel = ParseChannel(doc.get(), kind.format, extensions);
    std::vector<xmlNode*> elements = ItemElements(doc.get(), kind.format);
    if (elements.size() > kMaximumItems) {
        elements.resize(kMaximumItems);
    }
    DropStructuralBlanks(doc.get(), kind.format);
    // Read in place of the document held so far only once the whole file has been read.
    m_doc.reset(doc.release());
    m_format = kind.format;
    m_path = path;
    m_items.clear();
    m_extensions = extensions;
    const LocalDateTime now = modTimeZone::LocalNow();
    for (xmlNode* element : elements) {
        m_items.push_back(ReadItem(element, now));
    }
    m_channel = std::move(channel);
    return FeedLoad::Loaded;
}

FeedDocument::Item FeedDocument::ReadItem(xmlNode* node, const LocalDateTime& now) {
    return ItemWithState(node, ParseItem(node, m_format, m_extensions, false), now);
}

FeedDocument::Item FeedDocument::ItemWithState(xmlNode* node, ParsedItem fields, const LocalDateTime& now) {
    Item item;
    item.node = node;
    item.fields = std::move(fields);
    const ItemState state = ReadState(node);
    item.read = state.read;
    item.deleted = state.deleted;
    const std::optional<LocalDateTime> downloaded =
        state.downloaded ? ParseGeneralDate(*state.downloaded) : std::nullopt;
    item.downloadDate = downloaded.value_or(now);
    if (!downloaded) {
        SetStateAttribute(node, kDownloadedAttribute, FormatGeneralDate(now));
    }
    return item;
}

bool FeedDocument::save() const {
    if (!m_doc) {
        return true;
    }
    if (m_path.empty()) {
        return false; // read from bytes, with nowhere to go
    }
    // Saved feeds are UTF-8 whatever they came in: every character survives. The structure is
    // indented anew, as the blanks between its elements were dropped at load. What the user
    // read is the user's own business: the file is theirs alone.
    const std::string bytes = SerializeXml(m_doc.get(), "UTF-8", true);
    return !bytes.empty() && WriteWholeFileForOwner(m_path, bytes);
}

void FeedDocument::release() {
    m_items.clear();
    m_doc.reset();
    m_path.clear();
    m_format = FeedFormat::Rss20;
    m_channel = ParsedChannel{};
    m_extensions = FeedExtensions{};
}

bool FeedDocument::isLoaded() const {
    return m_doc != nullptr;
}

bool FeedDocument::image(FeedImage& record) const {
    if (!m_channel.image) {
        return false;
    }
    record = *m_channel.image;
    return true;
}

const ParsedItem& FeedDocument::item(int i) const {
    return valid(i) ? m_items[static_cast<std::size_t>(i)].fields : kNoItem;
}

std::string FeedDocument::itemDescription(int i) const {
    return valid(i) ? ItemDescription(m_items[static_cast<std::size_t>(i)].node, m_format) : std::string();
}

std::string FeedDocument::itemDescriptionBase(int i) const {
    return valid(i) ? ItemDescriptionBase(m_items[static_cast<std::size_t>(i)].node, m_format)
                    : std::string();
}

std::string FeedDocument::descriptionBase() const {
    return m_doc ? ChannelDescriptionBase(m_doc.get(), m_format) : std::string();
}

std::string FeedDocument::itemIdentity(int i) const {
    const ParsedItem& fields = item(i);
    if (!fields.title.empty() || !fields.guid.empty() || !fields.link.empty() || !valid(i)) {
        return ItemIdentity(fields);
    }
    ParsedItem withDescription = fields;
    withDescription.description = itemDescription(i);
    return ItemIdentity(withDescription);
}

FeedItemNode FeedDocument::itemNode(int i) const {
    if (!valid(i)) {
        return {};
    }
    const Item& item = m_items[static_cast<std::size_t>(i)];
    return {item.node, m_format, item.fields, m_extensions};
}

xmlNode* FeedDocument::ItemContainerMade() {
    xmlNode* container = ItemContainer(m_doc.get(), m_format);
    if (container == nullptr) {
        container = xmlNewChild(xmlDocGetRootElement(m_doc.get()), nullptr, Text("channel"), nullptr);
    }
    return container;
}

void FeedDocument::appendItemNode(const FeedItemNode& node) {
    if (!m_doc || node.isNull()) {
        return;
    }
    xmlNode* container = ItemContainerMade();
    xmlNode* copy = CopyItemElement(node, container);
    if (copy == nullptr) {
        return;
    }
    std::vector<Item> items;
    if (node.m_format == m_format) {
        // The same element in the same format reads as the same fields.
        items.push_back(ItemWithState(copy, *node.m_fields, modTimeZone::LocalNow()));
        m_extensions.content = m_extensions.content || node.m_extensions->content;
        m_extensions.wellFormedWeb = m_extensions.wellFormedWeb || node.m_extensions->wellFormedWeb;
        m_extensions.dublinCore = m_extensions.dublinCore || node.m_extensions->dublinCore;
        m_extensions.itunes = m_extensions.itunes || node.m_extensions->itunes;
    } else {
        items.push_back(ReadItem(copy, modTimeZone::LocalNow()));
    }
    PlaceInFront(items, container);
}

int FeedDocument::takeItems(FeedDocument& other, const std::vector<int>& indexes) {
    if (!m_doc || &other == this) {
        return 0;
    }
    xmlNode* container = ItemContainerMade();
    const LocalDateTime now = modTimeZone::LocalNow();
    std::vector<bool> taken(other.m_items.size(), false);
    std::vector<Item> items;
    items.reserve(indexes.size());
    for (const int i : indexes) {
        if (!other.valid(i) || taken[static_cast<std::size_t>(i)]) {
            continue;
        }
        Item& source = other.m_items[static_cast<std::size_t>(i)];
        if (other.m_format == m_format && IsItemElement(source.node, m_format)) {
            // The element itself moves over, unlinked from its document; its names and
            // namespaces are taken into ours.
            if (xmlDOMWrapAdoptNode(nullptr, other.m_doc.get(), source.node, m_doc.get(), container, 0) !=
                0) {
                continue;
            }
            // Its marks come along on the element, as the item's own state.
            items.push_back(std::move(source));
        } else {
            xmlNode* copy =
                CopyItemElement({source.node, other.m_format, source.fields, other.m_extensions}, container);
            if (copy == nullptr) {
                continue;
            }
            items.push_back(ReadItem(copy, now));
            RemoveElement(source.node);
        }
        taken[static_cast<std::size_t>(i)] = true;
    }
    other.ForgetItems(taken, false);
    m_extensions.content = m_extensions.content || other.m_extensions.content;
    m_extensions.wellFormedWeb = m_extensions.wellFormedWeb || other.m_extensions.wellFormedWeb;
    m_extensions.dublinCore = m_extensions.dublinCore || other.m_extensions.dublinCore;
    m_extensions.itunes = m_extensions.itunes || other.m_extensions.itunes;
    const int added = static_cast<int>(items.size());
    PlaceInFront(items, container);
    return added;
}

// Puts `items`, whose elements are ours and not yet in the tree, in front of the others. They
// come from loaded documents, whose blanks between item fields are gone already.
void FeedDocument::PlaceInFront(std::vector<Item>& items, xmlNode* container) {
    xmlNode* const firstOld = m_items.empty() ? nullptr : m_items.front().node;
    for (Item& item : items) {
        // From here the tree owns the element.
        if (firstOld == nullptr) {
            xmlAddChild(container, item.node);
        } else {
            xmlAddPrevSibling(firstOld, item.node);
        }
    }
    m_items.insert(m_items.begin(), std::make_move_iterator(items.begin()),
                   std::make_move_iterator(items.end()));
    while (m_items.size() > kMaximumItems) {
        RemoveElement(m_items.back().node);
        m_items.pop_back();
    }
}

xmlNode* FeedDocument::CopyItemElement(const FeedItemNode& node, xmlNode* container) {
    if (IsItemElement(node.m_node, m_format)) {
        // Namespaces are taken over from the container's scope where it has them, so a copy does
        // not pile up declarations of its own.
        xmlNode* copy = nullptr;
        if (xmlDOMWrapCloneNode(nullptr, node.m_node->doc, node.m_node, &copy, m_doc.get(), container, 1,
                                0) != 0) {
            return nullptr;
        }
        return copy;
    }
    // Another format's item: rebuilt in ours, with its state.
    FeedExtensions ignored;
    xmlNode* copy = NewItemElement(m_doc.get(), m_format, ParseItem(node.m_node, node.m_format, ignored));
    for (const char* name : {kReadAttribute, kDeletedAttribute, kDownloadedAttribute}) {
        if (const std::optional<std::string> value = StateAttribute(node.m_node, name)) {
            SetStateAttribute(copy, name, *value);
        }
    }
    return copy;
}

bool FeedDocument::itemRead(int i) const {
    return valid(i) && m_items[static_cast<std::size_t>(i)].read;
}

void FeedDocument::setItemRead(int i, bool read) {
    if (!valid(i)) {
        return;
    }
    Item& item = m_items[static_cast<std::size_t>(i)];
    item.read = read;
    SetStateFlag(item.node, kReadAttribute, read);
}

bool FeedDocument::itemDeleted(int i) const {
    return valid(i) && m_items[static_cast<std::size_t>(i)].deleted;
}

void FeedDocument::deleteItem(int i) {
    if (!valid(i)) {
        return;
    }
    Item& item = m_items[static_cast<std::size_t>(i)];
    item.deleted = true;
    SetStateFlag(item.node, kDeletedAttribute, true);
}

void FeedDocument::removeItem(int i) {
    if (!valid(i)) {
        return;
    }
    const auto position = m_items.begin() + i;
    RemoveElement(position->node);
    m_items.erase(position);
}

void FeedDocument::removeItems(const std::vector<int>& indexes) {
    std::vector<bool> gone(m_items.size(), false);
    for (const int i : indexes) {
        if (valid(i)) {
            gone[static_cast<std::size_t>(i)] = true;
        }
    }
    ForgetItems(gone, true);
}

// One pass that moves each kept item at most once, where removing them one by one would move
// the items behind every removal. The elements of the items gone are freed when they are still
// ours.
void FeedDocument::ForgetItems(const std::vector<bool>& gone, bool freeElements) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        if (gone[i]) {
            if (freeElements) {
                RemoveElement(m_items[i].node);
            }
        } else {
            if (kept != i) {
                m_items[kept] = std::move(m_items[i]);
            }
            ++kept;
        }
    }
    m_items.resize(kept);
}

std::optional<LocalDateTime> FeedDocument::itemDownloadTime(int i) const {
    if (!valid(i)) {
        return std::nullopt;
    }
    return m_items[static_cast<std::size_t>(i)].downloadDate;
}

std::string FeedDocument::itemDownloadDate(int i) const {
    return valid(i) ? FormatGeneralDate(m_items[static_cast<std::size_t>(i)].downloadDate) : std::string();
}

} // namespace tamsik
