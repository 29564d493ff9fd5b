#include "support/core/Xml.h"

#include <climits>

#include <libxml/parser.h>
#include <libxml/xmlsave.h>

#include "support/core/TextScanner.h"

namespace tamsik {
namespace {

// The result borrows the string's buffer. A temporary string lasts until the end of the full
// expression, so it may be passed straight into a call but its pointer must not be kept.
const xmlChar* XmlText(const std::string& text) {
    return reinterpret_cast<const xmlChar*>(text.c_str());
}

// Empty text counts as blank too; a null node does not.
bool IsBlankText(const xmlNode* node) {
    return node != nullptr && node->type == XML_TEXT_NODE &&
           TextView(node->content).find_first_not_of(" \t\r\n") == std::string_view::npos;
}

void IgnoreEntityDeclaration(void*, const xmlChar*, int, const xmlChar*, const xmlChar*, xmlChar*) {
}

void IgnoreUnparsedEntityDeclaration(void*, const xmlChar*, const xmlChar*, const xmlChar*, const xmlChar*) {
}

xmlEntity* NoDeclaredEntity(void*, const xmlChar*) {
    return nullptr;
}

} // namespace

XmlDocPtr ReadXml(std::string_view bytes, const char* encoding, int options, XmlEntityLookup entities) {
    if (bytes.size() > static_cast<std::size_t>(INT_MAX)) {
        return nullptr;
    }
    const std::unique_ptr<xmlParserCtxt, decltype(&xmlFreeParserCtxt)> context(xmlNewParserCtxt(),
                                                                               &xmlFreeParserCtxt);
    if (!context || context->sax == nullptr) {
        return nullptr;
    }
    context->sax->entityDecl = IgnoreEntityDeclaration;
    context->sax->unparsedEntityDecl = IgnoreUnparsedEntityDeclaration;
    context->sax->getEntity = entities != nullptr ? entities : NoDeclaredEntity;
    XmlDocPtr doc(xmlCtxtReadMemory(context.get(), bytes.data(), static_cast<int>(bytes.size()), nullptr,
                                    encoding, options & ~XML_PARSE_NOENT));
    if (doc && xmlDocGetRootElement(doc.get()) == nullptr) {
        return nullptr;
    }
    return doc;
}

XmlDocPtr ParseXml(std::string_view bytes) {
    return ReadXml(bytes, nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
}

std::string SerializeXml(xmlDoc* doc, const char* encoding, bool indent) {
    xmlChar* buffer = nullptr;
    int size = 0;
    // A document that declares no encoding is written in UTF-8, its text kept as it reads.
    if (encoding == nullptr) {
        encoding = doc->encoding != nullptr ? reinterpret_cast<const char*>(doc->encoding) : "UTF-8";
    }
    xmlDocDumpFormatMemoryEnc(doc, &buffer, &size, encoding, indent ? 1 : 0);
    // Owned before the check, so that the buffer is freed on both returns.
    const XmlCharPtr owned(buffer);
    if (buffer == nullptr || size <= 0) {
        return {};
    }
    return std::string(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(size));
}

std::string SerializeElement(xmlDoc* doc, xmlNode* element) {
    const std::unique_ptr<xmlBuffer, decltype(&xmlBufferFree)> buffer(xmlBufferCreate(), &xmlBufferFree);
    if (!buffer || xmlNodeDump(buffer.get(), doc, element, 0, 0) < 0) {
        return {};
    }
    // The content still belongs to the buffer, so it is copied before the buffer is freed on
    // return.
    return std::string(TextView(xmlBufferContent(buffer.get())));
}

xmlNode* RootElement(xmlDoc* doc, std::string_view name) {
    xmlNode* root = doc == nullptr ? nullptr : xmlDocGetRootElement(doc);
    return IsElement(root, name) ? root : nullptr;
}

bool IsElement(const xmlNode* node, std::string_view name) {
    // libxml2 keeps a declared namespace prefix apart from the name, so "a:item" matches "item".
    return node != nullptr && node->type == XML_ELEMENT_NODE && TextView(node->name) == name;
}

std::string TextOf(const xmlNode* node) {
    if (node == nullptr) {
        return {};
    }
    const XmlCharPtr content(xmlNodeGetContent(node));
    return std::string(TrimBlanks(TextView(content.get())));
}

xmlNode* ChildElement(xmlNode* parent, std::string_view name) {
    if (parent == nullptr) {
        return nullptr;
    }
    for (xmlNode* child = parent->children; child != nullptr; child = child->next) {
        if (IsElement(child, name)) {
            return child;
        }
    }
    return nullptr;
}

xmlNode* ChildElementCreated(xmlNode* parent, std::string_view name) {
    if (xmlNode* existing = ChildElement(parent, name)) {
        return existing;
    }
    // Unlike the lookup above, this needs a parent that is not null.
    return AppendChildElement(parent, name);
}

xmlNode* AppendChildElement(xmlNode* parent, std::string_view name) {
    // Blank text in last place puts the closing tag on its own line, so the new element goes
    // before it. With children "\n\t", a, "\n" the indent is "\n\t" and the result is "\n\t", a,
    // "\n\t", new, "\n". If "\n" is the only child, the indent is that text plus one tab.
    xmlNode* closingIndent = parent->last;
    if (!IsBlankText(closingIndent)) {
        return xmlNewChild(parent, nullptr, XmlText(std::string(name)), nullptr);
    }
    // An indented file stays indented: the new element takes the indent of its first sibling.
    const std::string indent = IsBlankText(parent->children) && parent->children != closingIndent
                                   ? std::string(TextView(parent->children->content))
                                   : std::string(TextView(closingIndent->content)) + "\t";
    xmlNode* element = xmlNewDocNode(parent->doc, nullptr, XmlText(std::string(name)), nullptr);
    // Element first: libxml2 merges a text node added next to another text node.
    xmlAddPrevSibling(closingIndent, element);
    xmlAddPrevSibling(element, xmlNewDocText(parent->doc, XmlText(indent)));
    return element;
}

std::optional<std::string> Attribute(xmlNode* element, std::string_view name) {
    // Tells a missing attribute from an empty one: the first gives nullopt, the second an empty
    // string.
    if (element == nullptr || xmlHasProp(element, XmlText(std::string(name))) == nullptr) {
        return std::nullopt;
    }
    // xmlGetProp returns a fresh copy that the caller must free.
    const XmlCharPtr value(xmlGetProp(element, XmlText(std::string(name))));
    return std::string(TextView(value.get()));
}

void SetAttribute(xmlNode* element, std::string_view name, std::string_view value) {
    // xmlSetProp takes the value as text and escapes it itself.
    xmlSetProp(element, XmlText(std::string(name)), XmlText(std::string(value)));
}

namespace {

std::string Escaped(std::string_view text, bool attribute) {
    std::string escaped;
    escaped.reserve(text.size());
    // One pass over the input, so the "&" of an inserted reference is not escaped again. Bytes of
    // multi-byte UTF-8 characters match none of the cases and pass through unchanged.
    for (const char c : text) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += attribute ? "&quot;" : "\"";
            break;
        case '\t':
            escaped += attribute ? "&#9;" : "\t";
            break;
        case '\n':
            escaped += attribute ? "&#10;" : "\n";
            break;
        case '\r':
            escaped += attribute ? "&#13;" : "\r";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

} // namespace

std::string EscapeXmlText(std::string_view text) {
    return Escaped(text, false);
}

std::string EscapeXmlAttribute(std::string_view text) {
    return Escaped(text, true);
}

} // namespace tamsik
