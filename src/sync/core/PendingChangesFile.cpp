/*
 * Turns the queue of pending changes into an XML document and back, and keeps that document in a
 * file. Writing visits each change and lets its Write overload append one element to the root;
 * reading walks the root's children in order and has ReadChange rebuild one change from each.
 * Anything unexpected met on the way throws Unreadable, which ParsePendingChanges turns into an
 * empty result, so a queue is read whole or not at all. LoadPendingChanges then moves such a file
 * aside and reports it in a sentence for the user. The element and attribute names have to stay
 * the same in Write and ReadChange, or saved queues can no longer be read.
 */
#include "sync/core/PendingChangesFile.h"

#include <charconv>
#include <cstdint>
#include <system_error>
#include <utility>

#include "support/core/WholeFile.h"
#include "support/core/Xml.h"

namespace tamsik {
namespace {

constexpr std::string_view kRoot = "pendingChanges";
constexpr std::string_view kVersion = "1";
constexpr std::string_view kMarkRead = "markRead";
constexpr std::string_view kMarkUnread = "markUnread";
constexpr std::string_view kItem = "item";
constexpr std::string_view kMarkAllAsRead = "markAllAsRead";
constexpr std::string_view kSubscribe = "subscribe";
constexpr std::string_view kUnsubscribe = "unsubscribe";
constexpr std::string_view kEditSubscription = "editSubscription";
constexpr std::string_view kAddLabel = "addLabel";
constexpr std::string_view kRemoveLabel = "removeLabel";
constexpr std::string_view kRenameLabel = "renameLabel";
constexpr std::string_view kDeleteLabel = "deleteLabel";

// Anything the writer would not have written makes the whole file unreadable.
struct Unreadable {};

// Leaves the attribute out when there is no value but writes an empty text as an empty attribute,
// so that reading can tell the two apart.
void SetOptional(xmlNode* element, std::string_view name, const std::optional<std::string>& value) {
    if (value) {
        SetAttribute(element, name, *value);
    }
}

void Write(xmlNode* root, const ItemsMarked& marks) {
    xmlNode* element = AppendChildElement(root, marks.read ? kMarkRead : kMarkUnread);
    for (const ItemId id : marks.ids) {
        SetAttribute(AppendChildElement(element, kItem), "id", ItemIdLongForm(id));
    }
}

void Write(xmlNode* root, const StreamMarkedRead& marked) {
    xmlNode* element = AppendChildElement(root, kMarkAllAsRead);
    SetAttribute(element, "stream", marked.streamId);
    // Without an instant the attribute is left out, which ReadChange takes as the whole stream.
    if (marked.upToMicroseconds) {
        SetAttribute(element, "upTo", std::to_string(*marked.upToMicroseconds));
    }
}

void Write(xmlNode* root, const FeedSubscribed& subscribed) {
    xmlNode* element = AppendChildElement(root, kSubscribe);
    SetAttribute(element, "address", subscribed.address);
    SetOptional(element, "title", subscribed.title);
    SetOptional(element, "label", subscribed.label);
}

void Write(xmlNode* root, const StreamUnsubscribed& unsubscribed) {
    SetAttribute(AppendChildElement(root, kUnsubscribe), "stream", unsubscribed.streamId);
}

void Write(xmlNode* root, const SubscriptionChange& edit) {
    xmlNode* element = AppendChildElement(root, kEditSubscription);
    SetAttribute(element, "stream", edit.streamId);
    SetOptional(element, "title", edit.title);
    for (const std::string& label : edit.addLabels) {
        SetAttribute(AppendChildElement(element, kAddLabel), "stream", label);
    }
    for (const std::string& label : edit.removeLabels) {
        SetAttribute(AppendChildElement(element, kRemoveLabel), "stream", label);
    }
}

void Write(xmlNode* root, const LabelRenamed& renamed) {
    xmlNode* element = AppendChildElement(root, kRenameLabel);
    SetAttribute(element, "from", renamed.from);
    SetAttribute(element, "to", renamed.to);
}

void Write(xmlNode* root, const LabelDeleted& deleted) {
    SetAttribute(AppendChildElement(root, kDeleteLabel), "name", deleted.name);
}

// For attributes a change cannot do without: a missing one gives up the whole file, while one that
// is present but empty is returned as it is.
std::string Required(xmlNode* element, std::string_view name) {
    std::optional<std::string> value = Attribute(element, name);
    if (!value) {
        throw Unreadable{};
    }
    return std::move(*value);
}

// The child elements of `element`; blanks and comments between them are allowed, text is not.
template <typename Visit>
void ForEachChildElement(xmlNode* element, Visit visit) {
    // Only the direct children are visited; an element's own children are left to the visitor.
    // Other node kinds, such as processing instructions, are refused like stray text.
    for (xmlNode* child = element->children; child != nullptr; child = child->next) {
        if (child->type == XML_ELEMENT_NODE) {
            visit(child);
        } else if (child->type == XML_TEXT_NODE) {
            if (TextView(child->content).find_first_not_of(" \t\r\n") != std::string_view::npos) {
                throw Unreadable{};
            }
        } else if (child->type != XML_COMMENT_NODE) {
            throw Unreadable{};
        }
    }
}

std::int64_t Microseconds(std::string_view text) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character that does not fit, so the end has to be checked too:
    // "12x" yields 12 but stops before the x and is refused. A number too large for 64 bits comes
    // back as an error.
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
        throw Unreadable{};
    }
    return value;
}

// Picks the change by the element's name and is the counterpart of the Write overloads. An element
// that matches no branch reaches the throw at the end, which drops the whole document rather than
// skipping one change.
PendingChange ReadChange(xmlNode* element) {
    if (IsElement(element, kMarkRead) || IsElement(element, kMarkUnread)) {
        // Both element names share this branch; the flag is true for kMarkRead and false for
        // kMarkUnread.
        ItemsMarked marks{IsElement(element, kMarkRead), {}};
        ForEachChildElement(element, [&](xmlNode* item) {
            const std::optional<ItemId> id =
                IsElement(item, kItem) ? ParseItemId(Required(item, "id")) : std::nullopt;
            if (!id) {
                throw Unreadable{};
            }
            marks.ids.push_back(*id);
        });
        // PendingChanges::append never queues a mark without items, so an empty one is taken as
        // damage.
        if (marks.ids.empty()) {
            throw Unreadable{};
        }
        return marks;
    }
    if (IsElement(element, kMarkAllAsRead)) {
        // Only a missing upTo means the whole stream. One that is present but empty goes through
        // Microseconds and is refused, so a damaged instant never widens the change to all items.
        const std::optional<std::string> upTo = Attribute(element, "upTo");
        return StreamMarkedRead{Required(element, "stream"),
                                upTo ? std::optional(Microseconds(*upTo)) : std::nullopt};
    }
    if (IsElement(element, kSubscribe)) {
        return FeedSubscribed{Required(element, "address"), Attribute(element, "title"),
                              Attribute(element, "label")};
    }
    if (IsElement(element, kUnsubscribe)) {
        return StreamUnsubscribed{Required(element, "stream")};
    }
    if (IsElement(element, kEditSubscription)) {
        SubscriptionChange edit{Required(element, "stream"), Attribute(element, "title"), {}, {}};
        // Added and removed labels may come in any order; each list keeps the order its elements
        // have in the file.
        ForEachChildElement(element, [&](xmlNode* label) {
            if (IsElement(label, kAddLabel)) {
                edit.addLabels.push_back(Required(label, "stream"));
            } else if (IsElement(label, kRemoveLabel)) {
                edit.removeLabels.push_back(Required(label, "stream"));
            } else {
                throw Unreadable{};
            }
        });
        return edit;
    }
    if (IsElement(element, kRenameLabel)) {
        return LabelRenamed{Required(element, "from"), Required(element, "to")};
    }
    if (IsElement(element, kDeleteLabel)) {
        return LabelDeleted{Required(element, "name")};
    }
    throw Unreadable{};
}

// Finds a name beside the file that is not taken yet: with ".broken" and ".broken-2" already
// there, the result ends in ".broken-3". The suffix is put after the full name, extension
// included.
std::filesystem::path FreeBrokenName(const std::filesystem::path& file) {
    std::filesystem::path aside = file;
    aside += ".broken";
    std::error_code ignored;
    // symlink_status looks at the link itself, so a link whose target is gone still counts as a
    // taken name.
    for (int number = 2;
         std::filesystem::symlink_status(aside, ignored).type() != std::filesystem::file_type::not_found;
         ++number) {
        aside = file;
        aside += ".broken-" + std::to_string(number);
    }
    return aside;
}

} // namespace

std::string PendingChangesDocument(const PendingChanges& changes) {
    // The literal root element has to carry the same name as kRoot, because RootElement looks it
    // up by that name on the next line.
    const XmlDocPtr doc = ParseXml("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<pendingChanges/>\n");
    xmlNode* root = RootElement(doc.get(), kRoot);
    SetAttribute(root, "version", kVersion);
    for (const PendingChange& change : changes.changes()) {
        // The overload is chosen by the type held in the variant. A new kind of change does not
        // compile here without its own Write, but it also needs a branch in ReadChange, which the
        // compiler does not ask for.
        std::visit([root](const auto& value) { Write(root, value); }, change);
    }
    return SerializeXml(doc.get(), "UTF-8", true);
}

std::optional<PendingChanges> ParsePendingChanges(std::string_view bytes) {
    const XmlDocPtr doc = ParseXml(bytes);
    xmlNode* root = RootElement(doc.get(), kRoot);
    // A missing version attribute compares unequal as well, so a document without one is refused
    // like one of another version.
    if (root == nullptr || Attribute(root, "version") != kVersion) {
        return std::nullopt;
    }
    try {
        std::deque<PendingChange> changes;
        // The changes go straight into the deque and not through append, so nothing is merged and
        // the queue comes back as it was saved.
        ForEachChildElement(root, [&](xmlNode* element) { changes.push_back(ReadChange(element)); });
        return PendingChanges(std::move(changes));
    } catch (const Unreadable&) {
        return std::nullopt;
    }
}

bool SavePendingChanges(const std::filesystem::path& file, const PendingChanges& changes,
                        std::string* error) {
    return WriteWholeFileForOwner(file, PendingChangesDocument(changes), error);
}

LoadedPendingChanges LoadPendingChanges(const std::filesystem::path& file) {
    std::error_code code;
    // Only a name that does not exist counts as an empty queue. A link to a missing target is
    // still found here, fails to read, and is then set aside like a broken file.
    if (std::filesystem::symlink_status(file, code).type() == std::filesystem::file_type::not_found) {
        return {};
    }
    const std::optional<std::string> bytes = ReadWholeFile(file);
    // A file that cannot be read and one that cannot be parsed both fall through to the renaming
    // below.
    if (bytes) {
        if (std::optional<PendingChanges> changes = ParsePendingChanges(*bytes)) {
            return {std::move(*changes), {}, {}};
        }
    }
    const std::string name = file.filename().string();
    LoadedPendingChanges loaded;
    const std::filesystem::path aside = FreeBrokenName(file);
    // The overload with an error code reports a failed rename instead of throwing, so loading
    // still returns an empty queue together with its message.
    std::filesystem::rename(file, aside, code);
    if (code) {
        // Left where it is, the next save would replace it: the user is told it is lost.
        loaded.problem = "La file des modifications à envoyer au serveur de synchronisation (" + name +
                         ") est illisible et n'a pas pu être mise de côté (" + code.message() +
                         ") ; ces modifications ne seront pas envoyées.";
        return loaded;
    }
    // keptAside is set only once the rename has succeeded; after a failed one it stays empty while
    // the problem is still filled in.
    loaded.keptAside = aside;
    loaded.problem = "La file des modifications à envoyer au serveur de synchronisation (" + name +
                     ") est illisible ; elle a été mise de côté sous le nom " + aside.filename().string() +
                     " et ces modifications ne seront pas envoyées.";
    return loaded;
}

} // namespace tamsik
