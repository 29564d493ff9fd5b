/*
 * Keeps the state of the last synchronisation in an XML file and settles read marks that differ
 * between this side and the server. Loading is lenient: a file that is missing, unreadable or of
 * another account gives an empty state, and a single entry that does not parse is skipped or
 * replaced by a default. Saving writes the same elements and attributes that loading looks for, so
 * the two must be changed together. AgreeOnMark works on plain values and touches no file.
 */
#include "sync/core/SyncState.h"

#include <charconv>

#include "support/core/WholeFile.h"
#include "support/core/Xml.h"

namespace tamsik {
namespace {

// Accepts a text only if all of it is one number that fits in 64 bits; an empty text gives
// nothing.
std::optional<std::int64_t> Number(const std::string& text) {
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && stop == end ? std::optional(value) : std::nullopt;
}

} // namespace

// LoadSyncState compares this text as a whole, so a change of server or login makes it start from
// an empty state.
std::string SyncStateAccount(const std::string& apiRoot, const std::string& login) {
    return apiRoot + " " + login;
}

SyncState LoadSyncState(const std::filesystem::path& file, const std::string& account) {
    SyncState empty;
    empty.account = account;
    const std::optional<std::string> bytes = ReadWholeFile(file);
    if (!bytes) {
        return empty;
    }
    const XmlDocPtr doc = ParseXml(*bytes);
    xmlNode* root = doc ? RootElement(doc.get(), "syncstate") : nullptr;
    if (root == nullptr || Attribute(root, "account").value_or("") != account) {
        return empty;
    }
    SyncState state = empty;
    state.lastSyncSeconds = Number(Attribute(root, "lastsync").value_or("0")).value_or(0);
    state.newestItemMicroseconds = Number(Attribute(root, "newest").value_or("0")).value_or(0);
    for (xmlNode* node = root->children; node != nullptr; node = node->next) {
        if (IsElement(node, "stream")) {
            const std::optional<std::string> stream = Attribute(node, "id");
            // A missing instant becomes an empty text, which Number refuses, so the stream is left
            // out instead of being recorded with 0.
            const std::optional<std::int64_t> newest = Number(Attribute(node, "newest").value_or(""));
            if (stream && newest) {
                state.newestReceived[*stream] = *newest;
            }
            continue;
        }
        if (IsElement(node, "label")) {
            if (std::optional<std::string> name = Attribute(node, "name")) {
                state.labelsMadeHere.insert(std::move(*name));
            }
            continue;
        }
        if (!IsElement(node, "item")) {
            continue;
        }
        const std::optional<ItemId> id =
            ParseItemId(std::string(kItemIdLongPrefix) + Attribute(node, "id").value_or(""));
        if (id) {
            state.agreedMarks[*id] = Attribute(node, "read").value_or("0") == "1";
        }
    }
    return state;
}

bool SaveSyncState(const std::filesystem::path& file, const SyncState& state) {
    XmlDocPtr doc(xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0")));
    xmlNode* root = xmlNewDocNode(doc.get(), nullptr, reinterpret_cast<const xmlChar*>("syncstate"), nullptr);
    xmlDocSetRootElement(doc.get(), root);
    SetAttribute(root, "account", state.account);
    SetAttribute(root, "lastsync", std::to_string(state.lastSyncSeconds));
    // Left out when not positive, which loading reads back as 0.
    if (state.newestItemMicroseconds > 0) {
        SetAttribute(root, "newest", std::to_string(state.newestItemMicroseconds));
    }
    const std::size_t prefix = kItemIdLongPrefix.size();
    for (const auto& [id, read] : state.agreedMarks) {
        xmlNode* item = AppendChildElement(root, "item");
        SetAttribute(item, "id", ItemIdLongForm(id).substr(prefix));
        SetAttribute(item, "read", read ? "1" : "0");
    }
    for (const auto& [stream, newest] : state.newestReceived) {
        xmlNode* element = AppendChildElement(root, "stream");
        SetAttribute(element, "id", stream);
        SetAttribute(element, "newest", std::to_string(newest));
    }
    for (const std::string& name : state.labelsMadeHere) {
        SetAttribute(AppendChildElement(root, "label"), "name", name);
    }
    return WriteWholeFile(file, SerializeXml(doc.get(), "UTF-8", true));
}

MarkAgreement AgreeOnMark(std::optional<bool> agreed, bool local, bool server) {
    // A local mark that differs from the agreed one was changed here, so it wins, and the second
    // value tells whether the server still differs. Agreed unread, local read and server unread
    // gives {read, true}. If local still equals the agreed mark, or nothing was agreed yet, the
    // server's mark is taken.
    if (agreed && *agreed != local) {
        return {local, local != server};
    }
    return {server, false};
}

} // namespace tamsik
