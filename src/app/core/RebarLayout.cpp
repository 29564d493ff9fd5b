/*
 * Converts the toolbar band layout between its XML text and a RebarLayout. Parsing is lenient
 * below the root: absent attributes become zero, empty or false, and foreign children are skipped.
 * Formatting writes the same attribute names that parsing reads, so a name changed on one side
 * must change on the other.
 */
#include "app/core/RebarLayout.h"

#include <charconv>

#include "support/core/Xml.h"

namespace tamsik {
namespace {

int Number(xmlNode* band, std::string_view name) {
    const std::string text = Attribute(band, name).value_or("0");
    int value = 0;
    // from_chars leaves value untouched on failure, so text without a leading number, or one too
    // large for int, yields 0; "12px" yields 12.
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

} // namespace

std::optional<RebarLayout> ParseRebarLayout(std::string_view bands) {
    // Owns the node tree: root and child point into it and must not outlive it.
    const XmlDocPtr doc = ParseXml(bands);
    xmlNode* root = RootElement(doc.get(), "Bands");
    if (root == nullptr) {
        return std::nullopt;
    }
    RebarLayout layout;
    layout.rowCount = Number(root, "rowCount");
    for (xmlNode* child = root->children; child != nullptr; child = child->next) {
        // Whitespace between elements also appears as child nodes, hence the filter.
        if (!IsElement(child, "Band")) {
            continue;
        }
        RebarBand band;
        band.id = Number(child, "id");
        band.data = Attribute(child, "data").value_or("");
        band.left = Number(child, "left");
        band.top = Number(child, "top");
        band.right = Number(child, "right");
        band.bottom = Number(child, "bottom");
        band.childMinWidth = Number(child, "bandChildMinWidth");
        band.childIdealWidth = Number(child, "bandChildIdealWidth");
        // Only an exact "y" counts; a missing attribute compares unequal and gives false.
        band.chevron = Attribute(child, "chevron") == "y";
        band.text = Attribute(child, "text").value_or("");
        band.fixed = Attribute(child, "fixedBand") == "y";
        layout.bands.push_back(std::move(band));
    }
    return layout;
}

std::string FormatRebarLayout(const RebarLayout& layout) {
    // The count comes from the vector; parsing ignores it and counts Band elements itself.
    std::string text = "<Bands count=\"" + std::to_string(layout.bands.size()) + "\" rowCount=\"" +
                       std::to_string(layout.rowCount) + "\">";
    const auto attribute = [&text](std::string_view name, const std::string& value) {
        text += ' ';
        text += name;
        // Escaping keeps a quote or ampersand in data or text from breaking the markup.
        text += "=\"" + EscapeXmlAttribute(value) + '"';
    };
    for (const RebarBand& band : layout.bands) {
        text += "<Band";
        attribute("id", std::to_string(band.id));
        attribute("data", band.data);
        attribute("left", std::to_string(band.left));
        attribute("top", std::to_string(band.top));
        attribute("right", std::to_string(band.right));
        attribute("bottom", std::to_string(band.bottom));
        attribute("bandChildMinWidth", std::to_string(band.childMinWidth));
        attribute("bandChildIdealWidth", std::to_string(band.childIdealWidth));
        attribute("chevron", band.chevron ? "y" : "n");
        attribute("text", band.text);
        attribute("fixedBand", band.fixed ? "y" : "n");
        text += "/>";
    }
    return text + "</Bands>";
}

} // namespace tamsik
