#include "subscriptions/core/SubscriptionPlacement.h"

#include <string>
#include <string_view>

namespace tamsik {
namespace {

bool IsBlankText(const xmlNode* node) {
    if (node == nullptr || node->type != XML_TEXT_NODE || node->content == nullptr) {
        return false;
    }
    const std::string_view text(reinterpret_cast<const char*>(node->content));
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

xmlNode* NewText(xmlNode* near, const xmlChar* content) {
    return xmlNewDocText(near->doc, content);
}

} // namespace

XmlNodePtr DetachElement(xmlNode* element) {
    if (IsBlankText(element->prev)) {
        xmlNode* indent = element->prev;
        xmlUnlinkNode(indent);
        xmlFreeNode(indent);
    }
    xmlUnlinkNode(element);
    return XmlNodePtr(element);
}

void InsertElementBefore(xmlNode* sibling, XmlNodePtr element) {
    xmlNode* indent = IsBlankText(sibling->prev) ? sibling->prev : nullptr;
    // The sibling's parent owns the element from here.
    xmlAddPrevSibling(sibling, element.release());
    if (indent != nullptr) {
        // Between two elements, so libxml2 has no neighbouring text to merge it into.
        xmlAddPrevSibling(sibling, NewText(sibling, indent->content));
    }
}

void InsertElementAfter(xmlNode* sibling, XmlNodePtr element) {
    xmlNode* indent = IsBlankText(sibling->prev) ? sibling->prev : nullptr;
    xmlNode* added = xmlAddNextSibling(sibling, element.release()); // owned by the parent now
    if (indent != nullptr) {
        xmlAddPrevSibling(added, NewText(sibling, indent->content));
    }
}

void AppendElement(xmlNode* parent, XmlNodePtr element) {
    xmlNode* closingIndent = parent->last;
    if (!IsBlankText(closingIndent)) {
        xmlAddChild(parent, element.release()); // owned by the parent now
        return;
    }
    // The indent of the first child, or one step deeper than the closing tag's.
    std::string indent;
    if (IsBlankText(parent->children) && parent->children != closingIndent) {
        indent = reinterpret_cast<const char*>(parent->children->content);
    } else {
        indent = std::string(reinterpret_cast<const char*>(closingIndent->content)) + "\t";
    }
    xmlNode* added = xmlAddPrevSibling(closingIndent, element.release()); // owned by the parent now
    xmlAddPrevSibling(added, NewText(parent, reinterpret_cast<const xmlChar*>(indent.c_str())));
}

} // namespace tamsik
