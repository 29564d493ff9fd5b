#include "subscriptions/core/FeedC1Characters.h"

#include <cstdint>
#include <string>

#include "support/core/CodePage.h"
#include "support/core/TextScanner.h"
#include "support/core/XmlWalk.h"

namespace tamsik {
namespace {

int DigitValue(char c, bool hex) {
    if (IsDigit(c)) {
        return c - '0';
    }
    const char lower = Lower(c);
    return hex && lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

// The second byte of a C1 control in UTF-8, after 0xC2, when Windows-1252 has another
// character for it.
bool IsRemappedC1(unsigned char second) {
    return second >= 0x80 && second < 0xA0 && Windows1252Character(second) != second;
}

void RestoreInText(xmlNode* node) {
    if (node->content == nullptr) {
        return;
    }
    const std::string_view text(reinterpret_cast<const char*>(node->content));
    std::size_t from = 0;
    std::string restored;
    for (std::size_t at = text.find('\xC2'); at != std::string_view::npos; at = text.find('\xC2', at + 1)) {
        if (at + 1 >= text.size() || !IsRemappedC1(static_cast<unsigned char>(text[at + 1]))) {
            continue;
        }
        restored.append(text.substr(from, at - from));
        restored += Windows1252ToUtf8(text.substr(at + 1, 1));
        from = at + 2;
    }
    if (from == 0) {
        return;
    }
    restored.append(text.substr(from));
    // The node may keep its text in the document's dictionary or inside itself (a compact parse):
    // libxml2 knows which, and frees the old text accordingly.
    xmlNodeSetContentLen(node, reinterpret_cast<const xmlChar*>(restored.data()),
                         static_cast<int>(restored.size()));
}

bool IsText(const xmlNode* node) {
    return node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE;
}

} // namespace

bool HasC1CharacterReference(std::string_view bytes) {
    for (std::size_t at = bytes.find("&#"); at != std::string_view::npos; at = bytes.find("&#", at + 2)) {
        const bool hex = at + 2 < bytes.size() && bytes[at + 2] == 'x';
        std::uint32_t value = 0;
        for (std::size_t digit = at + (hex ? 3 : 2); digit < bytes.size() && value < 0x100; ++digit) {
            const int digitValue = DigitValue(bytes[digit], hex);
            if (digitValue < 0) {
                break;
            }
            value = value * (hex ? 16U : 10U) + static_cast<std::uint32_t>(digitValue);
        }
        if (value >= 0x80 && value < 0xA0) {
            return true;
        }
    }
    return false;
}

void RestoreWindows1252Characters(xmlDoc* doc) {
    struct Restorer {
        // Only elements are walked into: an entity reference's children are its declaration's,
        // and the DTD holds no text.
        bool enter(xmlNode* node) const {
            if (IsText(node)) {
                RestoreInText(node);
            }
            if (node->type != XML_ELEMENT_NODE) {
                return false;
            }
            for (xmlAttr* attribute = node->properties; attribute != nullptr; attribute = attribute->next) {
                for (xmlNode* value = attribute->children; value != nullptr; value = value->next) {
                    if (IsText(value)) {
                        RestoreInText(value);
                    }
                }
            }
            return true;
        }
        void leave(xmlNode* /*element*/) const {}
    };
    WalkInDocumentOrder(doc->children, Restorer{});
}

} // namespace tamsik
