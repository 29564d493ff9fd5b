/*
 * Turns a tree of subscription nodes into the text of an OPML file, built up in one string that
 * the helpers append to; nothing here writes to disk. BuildOpml lays down the head, then has the
 * nodes walked recursively for the body. BuildOpmlFromFile loads the nodes first and hands them
 * on, so both give the same text for the same nodes.
 */
#include "exchange/core/OpmlWriter.h"

#include <string_view>

#include "exchange/core/OpmlEscaping.h"
#include "subscriptions/core/SubscriptionFile.h"

namespace tamsik {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

void AppendLine(std::string& out, std::string_view line) {
    out += line;
    out += kLineEnd;
}

// Only the value is escaped; the name goes out as given, so it must already be a valid tag.
void AppendElement(std::string& out, std::string_view name, std::string_view utf8) {
    out += '<';
    out += name;
    out += '>';
    out += OpmlElementText(utf8);
    out += "</";
    out += name;
    out += '>';
    out += kLineEnd;
}

// Recurses with the same `outlines`, so a folder that Flat leaves out still yields its children.
// For a folder A holding x, followed by y, Flat gives x, y; WithFolders gives A's opening line, x,
// the closing line, y.
void AppendOutlines(std::string& out, const std::vector<SubscriptionNode>& nodes, OpmlOutlines outlines) {
    const bool withFolders = outlines == OpmlOutlines::WithFolders;
    for (const SubscriptionNode& node : nodes) {
        if (!node.isFolder()) {
            AppendLine(out, "<outline text=\"" + OpmlAttributeValue(node.name) + "\" xmlUrl=\"" +
                                OpmlAttributeValue(node.settings.url) + "\" />");
            continue;
        }
        if (withFolders) {
            AppendLine(out, "<outline text=\"" + OpmlAttributeValue(node.name) + "\" >");
        }
        AppendOutlines(out, node.children, outlines);
        if (withFolders) {
            AppendLine(out, "</outline>");
        }
    }
}

} // namespace

std::string BuildOpml(const std::vector<SubscriptionNode>& subscriptions, const OpmlHead& head,
                      OpmlOutlines outlines) {
    std::string out;
    // This label has to agree with the bytes OpmlEscaping produces, or readers would show accented
    // letters wrongly.
    AppendLine(out, R"(<?xml version="1.0" encoding="ISO-8859-1"?>)");
    AppendLine(out, R"(<opml version="1.1">)");
    AppendLine(out, "<head>");
    AppendElement(out, "title", head.title);
    AppendElement(out, "ownerName", head.ownerName);
    AppendElement(out, "ownerEmail", head.ownerEmail);
    AppendLine(out, "</head>");
    AppendLine(out, "<body>");
    AppendOutlines(out, subscriptions, outlines);
    AppendLine(out, "</body>");
    AppendLine(out, "</opml>");
    return out;
}

std::optional<std::string> BuildOpmlFromFile(const std::filesystem::path& feedsXml, const OpmlHead& head,
                                             OpmlOutlines outlines) {
    // No date of loading is wanted: the export reads names and addresses only.
    const std::optional<SubscriptionFileContent> content = LoadSubscriptionFile(feedsXml, LocalDateTime{});
    if (!content) {
        return std::nullopt;
    }
    return BuildOpml(content->nodes, head, outlines);
}

} // namespace tamsik
