/*
 * Turns the JSON bodies of server answers into plain values, one parser for each kind of answer.
 * Every parser goes through Root, directly or by way of ListIn, then walks one array and builds
 * its result entry by entry. A body of the wrong shape, or a single entry without a usable id,
 * discards the whole answer rather than giving a partial list. Optional fields go through Text and
 * Number, which turn a missing or mistyped value into an empty string or 0. Nothing is kept
 * between calls.
 */
#include "sync/ui/GoogleReaderJson.h"

#include <cstdint>
#include <string>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace tamsik {
namespace {

// The top level must be an object: "[]" is valid JSON but gives nothing here, while "{}" passes
// and is refused later for want of its list.
std::optional<QJsonObject> Root(const QByteArray& body) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    return document.object();
}

std::optional<QJsonArray> ListIn(const QByteArray& body, const char* name) {
    const std::optional<QJsonObject> root = Root(body);
    // A missing key reads as an undefined value, which is not an array, so an absent list and one
    // of the wrong type end the same way. An empty array passes.
    if (!root || !root->value(QLatin1String(name)).isArray()) {
        return std::nullopt;
    }
    return root->value(QLatin1String(name)).toArray();
}

// Only a JSON string gives text: the number 12 becomes "", not "12", which is why ContinuationOf
// handles numbers itself.
std::string Text(const QJsonValue& value) {
    return value.toString().toStdString();
}

// Numbers come as JSON numbers or as strings of digits ("timestampUsec": "1798880370258782"),
// the strings so that 64 bits survive readers that take every number as a double.
std::int64_t Number(const QJsonValue& value) {
    if (value.isString()) {
        bool ok = false;
        const qint64 number = value.toString().toLongLong(&ok);
        // The whole string must be a number that fits in 64 bits: "12a" or one digit too many
        // gives 0.
        return ok ? number : 0;
    }
    // Gives 0 for a missing value and for a number that is not whole, such as 3.5.
    return value.toInteger();
}

// A continuation is a string to send back as it came; some servers write a number.
std::string ContinuationOf(const QJsonObject& root) {
    const QJsonValue value = root.value(QLatin1String("continuation"));
    // Going through an integer writes 42 as "42"; std::to_string on a double would give
    // "42.000000". An absent continuation gives an empty string.
    return value.isDouble() ? std::to_string(value.toInteger()) : Text(value);
}

std::optional<ItemId> IdOf(const QJsonValue& value) {
    if (value.isDouble()) {
        // The default of -1 marks a number that is no whole 64-bit value, so 12.5 is refused by
        // the same test as a negative id; 0 is accepted.
        const qint64 number = value.toInteger(-1);
        return number >= 0 ? std::optional<ItemId>(ItemId{static_cast<std::uint64_t>(number)}) : std::nullopt;
    }
    return value.isString() ? ParseItemId(value.toString().toStdString()) : std::nullopt;
}

// The first href of a list of links ("alternate": [{"href": ...}]).
std::string FirstHref(const QJsonValue& links) {
    const QJsonArray list = links.toArray();
    // The emptiness check comes first because first() must not be called on an empty array, which
    // is also what a missing link list becomes.
    return list.isEmpty() ? std::string() : Text(list.first().toObject().value(QLatin1String("href")));
}

// The id is the one field an item cannot do without; its absence makes ParseItemsPage refuse the
// page.
std::optional<Item> ItemOf(const QJsonObject& entry) {
    const std::optional<ItemId> id = IdOf(entry.value(QLatin1String("id")));
    if (!id) {
        return std::nullopt;
    }
    Item item;
    item.id = *id;
    item.title = Text(entry.value(QLatin1String("title")));
    item.author = Text(entry.value(QLatin1String("author")));
    const QJsonValue content = entry.value(QLatin1String("content"));
    // Either object holds its HTML in an inner "content" member. With both present "content" wins;
    // "summary" is read when "content" is absent or is not an object.
    item.html = Text((content.isObject() ? content : entry.value(QLatin1String("summary")))
                         .toObject()
                         .value(QLatin1String("content")));
    item.url = FirstHref(entry.value(QLatin1String("alternate")));
    // Also reached when "alternate" exists but its first link has no href.
    if (item.url.empty()) {
        item.url = FirstHref(entry.value(QLatin1String("canonical")));
    }
    item.published = Number(entry.value(QLatin1String("published")));
    item.updated = Number(entry.value(QLatin1String("updated")));
    item.timestampMicroseconds = Number(entry.value(QLatin1String("timestampUsec")));
    const QJsonObject origin = entry.value(QLatin1String("origin")).toObject();
    item.originStreamId = Text(origin.value(QLatin1String("streamId")));
    item.originTitle = Text(origin.value(QLatin1String("title")));
    item.originHtmlUrl = Text(origin.value(QLatin1String("htmlUrl")));
    for (const QJsonValue category : entry.value(QLatin1String("categories")).toArray()) {
        item.categories.push_back(Text(category));
    }
    return item;
}

} // namespace

std::optional<std::vector<Subscription>> ParseSubscriptionList(const QByteArray& body) {
    const std::optional<QJsonArray> list = ListIn(body, "subscriptions");
    if (!list) {
        return std::nullopt;
    }
    std::vector<Subscription> subscriptions;
    for (const QJsonValue value : *list) {
        const QJsonObject entry = value.toObject();
        Subscription subscription{Text(entry.value(QLatin1String("id"))),
                                  Text(entry.value(QLatin1String("title"))),
                                  Text(entry.value(QLatin1String("url"))),
                                  Text(entry.value(QLatin1String("htmlUrl"))),
                                  {}};
        // An entry that is not an object was read as an empty one, so it is caught here too.
        if (subscription.id.empty()) {
            return std::nullopt;
        }
        for (const QJsonValue category : entry.value(QLatin1String("categories")).toArray()) {
            const QJsonObject label = category.toObject();
            subscription.categories.push_back(
                {Text(label.value(QLatin1String("id"))), Text(label.value(QLatin1String("label")))});
        }
        subscriptions.push_back(std::move(subscription));
    }
    return subscriptions;
}

std::optional<std::vector<Tag>> ParseTagList(const QByteArray& body) {
    const std::optional<QJsonArray> list = ListIn(body, "tags");
    if (!list) {
        return std::nullopt;
    }
    std::vector<Tag> tags;
    for (const QJsonValue value : *list) {
        const QJsonObject entry = value.toObject();
        Tag tag{Text(entry.value(QLatin1String("id"))), Text(entry.value(QLatin1String("type")))};
        if (tag.id.empty()) {
            return std::nullopt;
        }
        tags.push_back(std::move(tag));
    }
    return tags;
}

std::optional<std::vector<UnreadCount>> ParseUnreadCounts(const QByteArray& body) {
    const std::optional<QJsonArray> list = ListIn(body, "unreadcounts");
    if (!list) {
        return std::nullopt;
    }
    std::vector<UnreadCount> counts;
    for (const QJsonValue value : *list) {
        const QJsonObject entry = value.toObject();
        UnreadCount count{Text(entry.value(QLatin1String("id"))), Number(entry.value(QLatin1String("count"))),
                          Number(entry.value(QLatin1String("newestItemTimestampUsec")))};
        // Number would turn a missing count into 0, which looks like a feed with nothing unread.
        // So {"id": "x", "count": 0} is kept and {"id": "x"} refuses the answer.
        if (count.id.empty() || !entry.contains(QLatin1String("count"))) {
            return std::nullopt;
        }
        counts.push_back(std::move(count));
    }
    return counts;
}

std::optional<ItemIdsPage> ParseItemIdsPage(const QByteArray& body) {
    // Root is used rather than ListIn because the continuation sits beside the list, in the same
    // object.
    const std::optional<QJsonObject> root = Root(body);
    // An empty stream still has its list, as [].
    if (!root || !root->value(QLatin1String("itemRefs")).isArray()) {
        return std::nullopt;
    }
    ItemIdsPage page;
    for (const QJsonValue value : root->value(QLatin1String("itemRefs")).toArray()) {
        const std::optional<ItemId> id = IdOf(value.toObject().value(QLatin1String("id")));
        if (!id) {
            // Skipping the entry instead would hand the caller a page that silently lacks an item.
            return std::nullopt;
        }
        page.ids.push_back(*id);
    }
    page.continuation = ContinuationOf(*root);
    return page;
}

std::optional<ItemsPage> ParseItemsPage(const QByteArray& body) {
    const std::optional<QJsonObject> root = Root(body);
    if (!root || !root->value(QLatin1String("items")).isArray()) {
        return std::nullopt;
    }
    ItemsPage page;
    for (const QJsonValue value : root->value(QLatin1String("items")).toArray()) {
        // Not const, so that the item with its HTML can be moved into the page rather than copied.
        std::optional<Item> item = ItemOf(value.toObject());
        if (!item) {
            return std::nullopt;
        }
        page.items.push_back(std::move(*item));
    }
    page.continuation = ContinuationOf(*root);
    return page;
}

} // namespace tamsik
