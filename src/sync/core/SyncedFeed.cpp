/*
 * Turns one subscription's server items into the bytes of an RSS document, so that AccountSync can
 * load them as a feed and merge them like a download. The nodes hang on one libxml2 tree that
 * XmlDocPtr owns, and the tree is serialised before it is released. Values that are empty or
 * unknown leave their element out.
 */
#include "sync/core/SyncedFeed.h"

#include <array>
#include <chrono>
#include <cstdio>

#include <libxml/tree.h>

#include "support/core/Xml.h"
#include "sync/core/ItemId.h"
#include "sync/core/StreamIds.h"

namespace tamsik {
namespace {

const xmlChar* Name(const char* text) {
    return reinterpret_cast<const xmlChar*>(text);
}

// The text as one child element; libxml2 escapes it.
void AddText(xmlNode* parent, const char* name, const std::string& text) {
    if (!text.empty()) {
        // xmlNewChild would read an ampersand in the text as the start of an entity, so it serves
        // here only for elements without text.
        xmlNewTextChild(parent, nullptr, Name(name), reinterpret_cast<const xmlChar*>(text.c_str()));
    }
}

} // namespace

std::string Rfc822Date(std::int64_t secondsSince1970) {
    static constexpr std::array<const char*, 7> kDays{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr std::array<const char*, 12> kMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    using namespace std::chrono;
    const sys_seconds instant{seconds{secondsSince1970}};
    // Rounding down, not towards zero, keeps the time of day positive before 1970: -1 gives 31
    // December 1969, 23:59:59.
    const sys_days day = floor<days>(instant);
    const year_month_day date{day};
    const hh_mm_ss time{instant - day};
    const weekday dayOfWeek{day};
    std::array<char, 96> text{};
    // c_encoding() counts from Sunday as 0, the order of kDays, while months count from 1. 86400
    // gives "Fri, 02 Jan 1970 00:00:00 +0000", whatever the locale.
    std::snprintf(text.data(), text.size(), "%s, %02u %s %04d %02ld:%02ld:%02ld +0000",
                  kDays[dayOfWeek.c_encoding()], static_cast<unsigned>(date.day()),
                  kMonths[static_cast<unsigned>(date.month()) - 1], static_cast<int>(date.year()),
                  static_cast<long>(time.hours().count()), static_cast<long>(time.minutes().count()),
                  static_cast<long>(time.seconds().count()));
    return text.data();
}

std::string SyncedItemsRss(const Subscription& subscription, const std::vector<Item>& items) {
    XmlDocPtr doc(xmlNewDoc(Name("1.0")));
    xmlNode* rss = xmlNewDocNode(doc.get(), nullptr, Name("rss"), nullptr);
    xmlDocSetRootElement(doc.get(), rss);
    xmlNewProp(rss, Name("version"), Name("2.0"));
    xmlNode* channel = xmlNewChild(rss, nullptr, Name("channel"), nullptr);
    AddText(channel, "title", subscription.title);
    // A subscription without a site address links to its feed instead.
    AddText(channel, "link", subscription.htmlUrl.empty() ? subscription.url : subscription.htmlUrl);
    for (const Item& item : items) {
        xmlNode* element = xmlNewChild(channel, nullptr, Name("item"), nullptr);
        AddText(element, "title", item.title);
        AddText(element, "link", item.url);
        AddText(element, "description", item.html);
        AddText(element, "author", item.author);
        for (const std::string& category : item.categories) {
            // A category from which LabelName gets no name is left out.
            if (const std::optional<std::string> label = LabelName(category)) {
                AddText(element, "category", *label);
            }
        }
        // Both end up in seconds: a timestamp of 1772532000123456 gives 1772532000. When both are
        // zero the item has no pubDate.
        const std::int64_t published =
            item.published != 0 ? item.published : item.timestampMicroseconds / 1'000'000;
        if (published != 0) {
            AddText(element, "pubDate", Rfc822Date(published));
        }
        // AccountSync parses this guid back into the item id once it is in the cache file. The
        // temporary string lives until the call returns, and libxml2 keeps its own copy.
        xmlNode* guid = xmlNewTextChild(element, nullptr, Name("guid"),
                                        reinterpret_cast<const xmlChar*>(ItemIdLongForm(item.id).c_str()));
        // RSS takes a guid for a web address unless told otherwise.
        xmlNewProp(guid, Name("isPermaLink"), Name("false"));
    }
    return SerializeXml(doc.get(), "UTF-8");
}

} // namespace tamsik
