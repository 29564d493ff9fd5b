/*
 * Builds the HTML of the channel page and the item page as one string, and turns file addresses
 * and byte counts into short texts. Both page functions append pieces to a local Page in document
 * order and move the finished text out at the end. What the feed supplies goes through a filter on
 * the way: plain text is escaped, descriptions are cleaned as HTML, and addresses are resolved
 * first and escaped afterwards. Relative addresses are read against the feed's link, except inside
 * descriptions, which may have a closer base. Nothing is kept between calls.
 */
#include "reading/core/PageWriter.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "reading/core/AuthorLine.h"
#include "reading/core/HtmlCleaner.h"
#include "subscriptions/core/FeedDocument.h"
#include "support/core/Xml.h"

namespace tamsik {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

// The browser reads the page as UTF-8 whatever the system's code page: the charset comes before
// anything else in the head.
constexpr std::string_view kHead =
    "<head><meta charset=\"utf-8\"><link rel=\"stylesheet\" href=\"style.css\" type=\"text/css\" /></head>";

// Collects the page text. The text can only be taken from an rvalue, hence std::move(page).text(),
// because taking it empties the page; nothing may be written to it after that.
class Page {
public:
    Page& write(std::string_view piece) {
        m_text += piece;
        return *this;
    }
    Page& writeLine(std::string_view piece) {
        m_text += piece;
        m_text += kLineEnd;
        return *this;
    }
    std::string text() && { return std::move(m_text); }

private:
    std::string m_text;
};

std::string Attribute(std::string_view value) {
    return EscapeXmlAttribute(value);
}

std::string Text(std::string_view value) {
    return EscapeXmlText(value);
}

// Rounded to the nearest, halves to the even neighbour (1.5 Ko is 2 Ko, 2.5 Ko is 2 Ko too).
std::int32_t KiloRounded(std::int32_t n) {
    // Integer arithmetic keeps the halves exact: 1536 gives whole 1 and rest 512, and as 1 is odd
    // it becomes 2. FormatByteSize only passes values of 1024 or more, so the remainder is never
    // negative.
    std::int32_t whole = n / 1024;
    const std::int32_t rest = n % 1024;
    if (rest > 512 || (rest == 512 && whole % 2 != 0)) {
        ++whole;
    }
    return whole;
}

void WriteChannelImage(Page& page, const FeedDocument& feed) {
    FeedImage image;
    if (!feed.image(image)) {
        return;
    }
    // A width of -1 becomes 88, and anything above 144 is cut to 144, the width of the table cell
    // that holds the image. Height works alike with 31 and 400. The two are limited separately, so
    // a capped image may change its proportions.
    const std::int16_t width =
        image.width == -1 ? std::int16_t{88} : std::min<std::int16_t>(image.width, 144);
    const std::int16_t height =
        image.height == -1 ? std::int16_t{31} : std::min<std::int16_t>(image.height, 400);
    page.write("<a href=\"" + Attribute(SafeAddress(image.link, feed.link(), AddressUse::Link)) + "\">");
    page.write("<img src=\"" + Attribute(SafeAddress(image.url, feed.link(), AddressUse::Image)) + "\"");
    page.write(" alt=\"" + Attribute(image.title) + "\"");
    page.write(" width=\"" + std::to_string(width) + "\"");
    page.write(" height=\"" + std::to_string(height) + "\"");
    if (!image.description.empty()) {
        page.write(" title=\"" + Attribute(image.description) + "\"");
    }
    page.write(" /></a>");
}

// A description's relative addresses read against the xml:base the feed sets for it, itself read
// against the site; else against `fallback`.
std::string DescriptionBase(const std::string& xmlBase, const FeedDocument& feed,
                            const std::string& fallback) {
    return xmlBase.empty() ? fallback : SafeAddress(xmlBase, feed.link(), AddressUse::Link);
}

} // namespace

std::string ChannelPage(const FeedDocument& feed) {
    const std::string& base = feed.link();
    Page page;
    page.writeLine("<html>");
    page.writeLine(kHead);
    page.writeLine("<body><div id=\"frame\">");
    page.writeLine("<table width=\"95%\" cellspacing=\"10\"><tr><td width=\"144px\" valign=\"top\">");
    // Without an image this writes nothing, but the cell stays, so the text keeps its place in the
    // second column.
    WriteChannelImage(page, feed);
    page.writeLine("</td>");
    page.writeLine("<td valign=\"top\"><h1>" + Text(feed.title()) + "</h1>");
    // CleanHtml returns markup, so it is inserted unescaped; escaping it would show the tags as
    // text.
    page.writeLine("<p id=\"content\">" +
                   CleanHtml(feed.description(), DescriptionBase(feed.descriptionBase(), feed, base)) +
                   "</p>");
    page.writeLine("<p id=\"link\"><img src=\"slien.gif\" />&nbsp;<a href=\"" +
                   Attribute(SafeAddress(feed.link(), base, AddressUse::Link)) + "\">Site web</a></p></td>");
    page.write("</tr></table></div></body></html>");
    return std::move(page).text();
}

std::string ItemPage(const FeedDocument& feed, int i) {
    const ParsedItem& item = feed.item(i);
    // Some feeds give items relative links ("/2024/05/billet"); they are read against the site.
    const std::string link = SafeAddress(item.link, feed.link(), AddressUse::Link);
    // An item's description is read against the item's own link, and against the site only when
    // that link came out empty. The link must therefore be resolved first, and stays unescaped
    // until it is written as an attribute below.
    const std::string descriptionBase =
        DescriptionBase(feed.itemDescriptionBase(i), feed, link.empty() ? feed.link() : link);
    Page page;
    page.writeLine("<html>");
    page.writeLine(kHead);
    page.writeLine("<body><div id=\"frame\"><h1>" + Text(item.title) + "</h1>");
    page.writeLine("<p id=\"content\">" + CleanHtml(feed.itemDescription(i), descriptionBase) + "</p>");
    if (const std::optional<FeedSource>& source = item.source) {
        page.writeLine("<p id=\"source\">[ <span>Source : </span><a href=\"" +
                       Attribute(SafeAddress(source->url, feed.link(), AddressUse::Link)) + "\">" +
                       Text(source->text) + "</a> ]</p>");
    }
    // AuthorLine gives no value when there is nothing to show, and the paragraph is then left out.
    if (const std::optional<std::string> line = AuthorLine(item.author, item.pubDate)) {
        page.writeLine("<p id=\"author\">" + Text(*line) + "</p>");
    }
    page.writeLine("<p id=\"link\"><img src=\"slien.gif\" />&nbsp;<a href=\"" + Attribute(link) +
                   "\">Voir le site</a></p>");
    page.write("</div></body></html>");
    return std::move(page).text();
}

std::string FileNameFromURL(std::string_view url) {
    // An address ending in "/" gives an empty name, and a query after the file name stays part of
    // it.
    const std::size_t slash = url.rfind('/');
    return std::string(slash == std::string_view::npos ? url : url.substr(slash + 1));
}

std::string FormatByteSize(std::int32_t bytes) {
    if (bytes < 1024) {
        return std::to_string(bytes) + " o";
    }
    // The unit is chosen after rounding, so "1024 Ko" never appears: 1048064 bytes are 1023.5 Ko,
    // round to 1024 and go on to become "1 Mo".
    const std::int32_t kilo = KiloRounded(bytes);
    if (kilo < 1024) {
        return std::to_string(kilo) + " Ko";
    }
    // Megabytes are rounded from the rounded kilobytes, not from the bytes: 1572352 bytes give
    // 1536 Ko, then 2 Mo.
    const std::int32_t mega = KiloRounded(kilo);
    if (mega < 1024) {
        return std::to_string(mega) + " Mo";
    }
    return "> 1 Go";
}

} // namespace tamsik
