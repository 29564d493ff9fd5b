#pragma once

#include <vector>

#include "subscriptions/core/FeedLoad.h"
#include "subscriptions/core/ParsedFeed.h"
#include "support/core/Xml.h"

namespace tamsik {

// What the document element says a document is.
struct FeedKind {
    // Loaded for a feed we read; NotAFeed for an HTML page; UnsupportedRss or UnsupportedAtom for a
    // version we do not read; UnknownFormat for no feed at all.
    FeedLoad status = FeedLoad::FileNotFound;
    FeedFormat format = FeedFormat::Rss20;
};

FeedKind DetectFeed(xmlDoc* doc);

// RSS whose elements are in a default namespace of their own (the Userland and Harvard RSS 2.0
// namespaces that old generators wrote, or any namespace on an `rss` root with a version) is
// made plain RSS: its elements leave that namespace, so that it reads and saves as any RSS does.
// Module elements keep their namespaces. Other documents are left alone.
void UnwrapRssNamespace(xmlDoc* doc);

// The element the items of `format` are children of: the RSS channel, or the document element.
xmlNode* ItemContainer(xmlDoc* doc, FeedFormat format);

// Whether `node` is an item of `format` (RSS and RDF `item`, Atom `entry`).
bool IsItemElement(const xmlNode* node, FeedFormat format);

// The item elements in document order.
std::vector<xmlNode*> ItemElements(xmlDoc* doc, FeedFormat format);

ParsedChannel ParseChannel(xmlDoc* doc, FeedFormat format, FeedExtensions& extensions);
// The item's fields; the description, the largest of them, only when asked for.
ParsedItem ParseItem(xmlNode* item, FeedFormat format, FeedExtensions& extensions,
                     bool withDescription = true);
std::string ItemDescription(xmlNode* item, FeedFormat format);
// The xml:base in force where the channel's or the item's description stands, for the relative
// addresses inside it; empty when the feed sets none.
std::string ChannelDescriptionBase(xmlDoc* doc, FeedFormat format);
std::string ItemDescriptionBase(xmlNode* item, FeedFormat format);

// Drops the blank text between the elements of the feed's structure: around the channel, its
// fields and its items, and between the fields of each item. Text inside a field, where blanks
// can matter (XHTML content), is left alone. A feed held in memory costs a node for every run
// of indentation, often more than its text.
void DropStructuralBlanks(xmlDoc* doc, FeedFormat format);
void DropBlankChildren(xmlNode* element);

// The format whose item element `node` is, when it is one (the same element name serves
// several formats; the document's own format is preferred).
std::optional<FeedFormat> ItemFormatOf(const xmlNode* node, FeedFormat preferred);

} // namespace tamsik
