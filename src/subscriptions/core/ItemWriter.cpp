/*
 * Builds an item element from parsed fields in the vocabulary of the target format. NewItemElement
 * creates the element, sets its namespace where the format has one, and hands it to one of three
 * writers, which add the children. The namespace has to be set first, because the RDF and Atom
 * writers read it from the element for their own children. Not every field survives: RDF leaves
 * out comments, source and enclosure, and Atom leaves out source.
 */
#include "subscriptions/core/ItemWriter.h"

#include <string>

namespace tamsik {
namespace {

const xmlChar* Text(const std::string& text) {
    return reinterpret_cast<const xmlChar*>(text.c_str());
}
const xmlChar* Text(const char* text) {
    return reinterpret_cast<const xmlChar*>(text);
}

// The namespace `href` as the document declares it, else declared on `element`.
xmlNs* Namespace(xmlDoc* doc, xmlNode* element, const char* href, const char* prefix) {
    // The search starts at the root because the new element has no parent yet, so a search from
    // there would miss the document's declarations. `prefix` matters only when a new declaration
    // is made.
    if (xmlNs* declared = xmlSearchNsByHref(doc, xmlDocGetRootElement(doc), Text(href))) {
        return declared;
    }
    return xmlNewNs(element, Text(href), Text(prefix));
}

// Appends <name>text</name> when the text is not empty; xmlNewTextChild escapes the text.
xmlNode* Field(xmlNode* parent, xmlNs* ns, const char* name, const std::string& text) {
    return text.empty() ? nullptr : xmlNewTextChild(parent, ns, Text(name), Text(text));
}

void SetAttributeText(xmlNode* element, const char* name, const std::string& value) {
    xmlSetProp(element, Text(name), Text(value));
}

// With a null namespace libxml2 gives a child its parent's namespace; the RSS element has none, so
// its children get none.
void WriteRss(xmlNode* element, const ParsedItem& item) {
    Field(element, nullptr, "title", item.title);
    Field(element, nullptr, "link", item.link);
    Field(element, nullptr, "description", item.description);
    Field(element, nullptr, "author", item.author);
    Field(element, nullptr, "category", item.category);
    Field(element, nullptr, "comments", item.comments);
    Field(element, nullptr, "pubDate", item.pubDate);
    if (xmlNode* guid = Field(element, nullptr, "guid", item.guid)) {
        // Without this attribute RSS 2.0 readers take a guid for a web address, which an
        // identifier from another format need not be.
        SetAttributeText(guid, "isPermaLink", "false");
    }
    if (item.enclosure) {
        xmlNode* enclosure = xmlNewChild(element, nullptr, Text("enclosure"), nullptr);
        SetAttributeText(enclosure, "url", item.enclosure->url);
        SetAttributeText(enclosure, "type", item.enclosure->type);
        SetAttributeText(enclosure, "length", std::to_string(item.enclosure->length));
    }
    if (item.source) {
        // The url is an attribute of the text's element, so a source with no text is left out, url
        // included.
        if (xmlNode* source = Field(element, nullptr, "source", item.source->text)) {
            SetAttributeText(source, "url", item.source->url);
        }
    }
}

void WriteRdf(xmlDoc* doc, xmlNode* element, const ParsedItem& item) {
    xmlNs* dc = Namespace(doc, element, "http://purl.org/dc/elements/1.1/", "dc");
    // RDF has no guid element here; the guid becomes the rdf:about attribute of the item itself.
    if (!item.guid.empty()) {
        xmlNs* rdf = Namespace(doc, element, "http://www.w3.org/1999/02/22-rdf-syntax-ns#", "rdf");
        xmlSetNsProp(element, rdf, Text("about"), Text(item.guid));
    }
    Field(element, element->ns, "title", item.title);
    Field(element, element->ns, "link", item.link);
    Field(element, element->ns, "description", item.description);
    Field(element, dc, "creator", item.author);
    Field(element, dc, "subject", item.category);
    Field(element, dc, "date", item.pubDate);
}

// Returns null for an empty address, so callers that add attributes must check the result.
xmlNode* Link(xmlNode* element, const char* relation, const std::string& address) {
    if (address.empty()) {
        return nullptr;
    }
    xmlNode* link = xmlNewChild(element, element->ns, Text("link"), nullptr);
    SetAttributeText(link, "rel", relation);
    SetAttributeText(link, "href", address);
    return link;
}

void WriteAtom(xmlDoc* doc, xmlNode* element, FeedFormat format, const ParsedItem& item) {
    xmlNs* ns = element->ns;
    Field(element, ns, "title", item.title);
    Link(element, "alternate", item.link);
    Field(element, ns, "id", item.guid);
    // The date is copied as the feed wrote it; only the element name depends on the version.
    Field(element, ns, format == FeedFormat::Atom10 ? "published" : "issued", item.pubDate);
    if (!item.author.empty()) {
        Field(xmlNewChild(element, ns, Text("author"), nullptr), ns, "name", item.author);
    }
    // Atom 1.0 holds the category in a term attribute; for Atom 0.3 it goes into a Dublin Core
    // subject instead.
    if (format == FeedFormat::Atom10 && !item.category.empty()) {
        SetAttributeText(xmlNewChild(element, ns, Text("category"), nullptr), "term", item.category);
    } else if (!item.category.empty()) {
        Field(element, Namespace(doc, element, "http://purl.org/dc/elements/1.1/", "dc"), "subject",
              item.category);
    }
    if (xmlNode* content = Field(element, ns, "content", item.description)) {
        // The description is HTML stored as escaped text, so the type must say so, or readers
        // would show its tags as plain text. Atom 0.3 states the escaping separately, in mode.
        SetAttributeText(content, "type", format == FeedFormat::Atom10 ? "html" : "text/html");
        if (format == FeedFormat::Atom03) {
            SetAttributeText(content, "mode", "escaped");
        }
    }
    Link(element, "replies", item.comments);
    if (item.enclosure) {
        if (xmlNode* enclosure = Link(element, "enclosure", item.enclosure->url)) {
            SetAttributeText(enclosure, "type", item.enclosure->type);
            SetAttributeText(enclosure, "length", std::to_string(item.enclosure->length));
        }
    }
}

} // namespace

xmlNode* NewItemElement(xmlDoc* doc, FeedFormat format, const ParsedItem& item) {
    const bool atom = format == FeedFormat::Atom03 || format == FeedFormat::Atom10;
    // Created without a namespace, since Namespace may have to declare one on this very element.
    xmlNode* element = xmlNewDocNode(doc, nullptr, Text(atom ? "entry" : "item"), nullptr);
    switch (format) {
    case FeedFormat::Rdf10:
        xmlSetNs(element, Namespace(doc, element, "http://purl.org/rss/1.0/", "rss"));
        WriteRdf(doc, element, item);
        break;
    case FeedFormat::Atom03:
        xmlSetNs(element, Namespace(doc, element, "http://purl.org/atom/ns#", "atom"));
        WriteAtom(doc, element, format, item);
        break;
    case FeedFormat::Atom10:
        xmlSetNs(element, Namespace(doc, element, "http://www.w3.org/2005/Atom", "atom"));
        WriteAtom(doc, element, format, item);
        break;
    // RSS 0.91, 0.92 and 2.0 come here and share one writer.
    default:
        WriteRss(element, item);
    }
    return element;
}

} // namespace tamsik
