#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <libxml/tree.h>

namespace tamsik {

// One deleter for every libxml2 pointer the program owns.
struct XmlDeleter {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
    void operator()(xmlNode* node) const { xmlFreeNode(node); }
    void operator()(xmlChar* text) const { xmlFree(text); }
};
using XmlDocPtr = std::unique_ptr<xmlDoc, XmlDeleter>;
using XmlNodePtr = std::unique_ptr<xmlNode, XmlDeleter>;
using XmlCharPtr = std::unique_ptr<xmlChar, XmlDeleter>;

// Finds the entity a reference names, for readers that know entities of their own.
using XmlEntityLookup = xmlEntity* (*)(void* context, const xmlChar* name);

// Parses a whole document as every reader of the program does: without touching the network,
// without reading any DTD, and with the entities the document declares ignored. Expanded, a few
// hundred kilobytes of declarations can stand for gigabytes of text; ignored, a reference to
// one is a reference to an undeclared entity, which makes the document ill-formed (a recovering
// parse drops it). `encoding`, when given, overrides the one the document declares; `options`
// are libxml2's XML_PARSE_ flags, XML_PARSE_NOENT never among them; `entities`, when given, is
// asked for every reference but the five XML ones. Nothing when no document comes out. Errors
// go to nobody: the caller reports a document that did not load.
XmlDocPtr ReadXml(std::string_view bytes, const char* encoding, int options,
                  XmlEntityLookup entities = nullptr);

// ReadXml with the declared encoding and no recovery.
XmlDocPtr ParseXml(std::string_view bytes);

// The document as its bytes, in `encoding`, else in the encoding it declares (UTF-8 when it
// declares none). `indent` lays out the elements that hold no text on lines of their own.
std::string SerializeXml(xmlDoc* doc, const char* encoding = nullptr, bool indent = false);

// One element with its attributes and children as XML text, without a declaration.
std::string SerializeElement(xmlDoc* doc, xmlNode* element);

// The document element when its name is `name`, else nothing.
xmlNode* RootElement(xmlDoc* doc, std::string_view name);

// The first child element of `parent` named `name`, or nullptr.
xmlNode* ChildElement(xmlNode* parent, std::string_view name);

// A new empty element named `name`, appended as the last child of `parent`.
xmlNode* AppendChildElement(xmlNode* parent, std::string_view name);

// The first child element named `name`, appended as the last child when there is none.
xmlNode* ChildElementCreated(xmlNode* parent, std::string_view name);

bool IsElement(const xmlNode* node, std::string_view name);

// libxml2's text as a view; empty for none.
inline std::string_view TextView(const xmlChar* text) {
    return text == nullptr ? std::string_view() : std::string_view(reinterpret_cast<const char*>(text));
}

// The text of `node` and all below it, without the blanks and line breaks around it; empty for
// no node.
std::string TextOf(const xmlNode* node);
std::optional<std::string> Attribute(xmlNode* element, std::string_view name);
void SetAttribute(xmlNode* element, std::string_view name, std::string_view value);

// Escapes text for element content (also HTML text): "&", "<" and ">".
std::string EscapeXmlText(std::string_view text);

// Escapes text for an attribute value written between double quotes; line breaks and tabs
// become references so that they survive the attribute-value normalisation of a reader.
std::string EscapeXmlAttribute(std::string_view text);

} // namespace tamsik
