#pragma once

#include <libxml/tree.h>

namespace tamsik {

// Walks `first`, its following siblings and everything below them in document order, without
// recursion: a recovered document or a description of a hundred thousand nested tags must not
// exhaust the stack.
//
// `visitor.enter(node)` sees every node on the way down and answers whether to walk into it; only
// an element can be walked into. `visitor.leave(element)` follows for each element walked into,
// once its children (if any) are done.
template <typename Visitor>
void WalkInDocumentOrder(xmlNode* first, Visitor&& visitor) {
    xmlNode* node = first;
    while (node != nullptr) {
        if (visitor.enter(node) && node->type == XML_ELEMENT_NODE) {
            if (node->children != nullptr) {
                node = node->children;
                continue;
            }
            visitor.leave(node);
        }
        while (node->next == nullptr) {
            node = node->parent;
            if (node == nullptr || node->type != XML_ELEMENT_NODE) {
                return;
            }
            visitor.leave(node);
        }
        node = node->next;
    }
}

} // namespace tamsik
