/*
 * Describes each API call as a plain value; nothing is sent from here. Most calls go through two
 * helpers: Read makes a GET with its fields in the query, Write a POST with its fields in the
 * form. The login, the write token and the item contents fit neither and are put together by hand.
 * Values are left unencoded in the field lists, while a path has to be encoded here.
 */
#include "sync/core/GoogleReaderRequests.h"

#include <utility>

#include "sync/core/StreamIds.h"

namespace tamsik {
namespace {

constexpr std::string_view kApi = "reader/api/0/";

ApiRequest Read(std::string path, const FormFields& fields = {}) {
    // The JSON format comes first, then the caller's fields in their order.
    FormFields query{{"output", "json"}};
    for (const auto& field : fields) {
        query.push_back(field);
    }
    return {ApiRequest::Method::Get, ApiRequest::Kind::Read, std::string(kApi) + path, std::move(query), {}};
}

ApiRequest Write(std::string path, FormFields form) {
    return {ApiRequest::Method::Post, ApiRequest::Kind::Write, std::string(kApi) + path, {}, std::move(form)};
}

// The fields of a stream query but the stream itself, which ids take as `s=` and contents in
// their path.
FormFields StreamFields(const StreamQuery& query) {
    FormFields fields{{"n", std::to_string(query.count)}};
    // Presence counts, not value: a `newerThan` of 0 is still sent as "ot=0", while the text
    // fields below are left out when empty.
    if (query.newerThan) {
        fields.emplace_back("ot", std::to_string(*query.newerThan));
    }
    if (!query.excludeTag.empty()) {
        fields.emplace_back("xt", query.excludeTag);
    }
    if (!query.includeTag.empty()) {
        fields.emplace_back("it", query.includeTag);
    }
    if (!query.continuation.empty()) {
        fields.emplace_back("c", query.continuation);
    }
    return fields;
}

void AddIds(FormFields& fields, std::span<const ItemId> ids) {
    // One field per id, in the order given; an empty span adds nothing.
    for (const ItemId id : ids) {
        fields.emplace_back("i", ItemIdLongForm(id));
    }
}

void AddAll(FormFields& fields, const char* name, std::span<const std::string> values) {
    for (const std::string& value : values) {
        fields.emplace_back(name, value);
    }
}

} // namespace

ApiRequest ClientLoginRequest(std::string_view login, std::string_view password) {
    // The path lies outside `kApi`, and the credentials go in the form, which keeps them out of
    // the address.
    return {ApiRequest::Method::Post,
            ApiRequest::Kind::Login,
            "accounts/ClientLogin",
            {},
            {{"Email", std::string(login)}, {"Passwd", std::string(password)}}};
}

ApiRequest WriteTokenRequest() {
    // Not built with Read, which would add output=json: ParseWriteToken expects the bare token as
    // the answer.
    return {ApiRequest::Method::Get, ApiRequest::Kind::Read, std::string(kApi) + "token", {}, {}};
}

ApiRequest SubscriptionListRequest() {
    return Read("subscription/list");
}

ApiRequest TagListRequest() {
    return Read("tag/list");
}

ApiRequest UnreadCountRequest() {
    return Read("unread-count");
}

ApiRequest ItemIdsRequest(const StreamQuery& query) {
    FormFields fields{{"s", query.streamId}};
    for (const auto& field : StreamFields(query)) {
        fields.push_back(field);
    }
    return Read("stream/items/ids", fields);
}

ApiRequest StreamContentsRequest(const StreamQuery& query) {
    // The id becomes a single path segment, so its own slashes must be encoded: "feed/12" turns
    // into "feed%2F12". In ItemIdsRequest it is an ordinary field and stays raw.
    return Read("stream/contents/" + PercentEncode(query.streamId), StreamFields(query));
}

ApiRequest ItemContentsRequest(std::span<const ItemId> ids) {
    // A POST, so that a few hundred ids do not make an address too long for the server; it reads
    // and changes nothing, so it needs no write token.
    FormFields form;
    AddIds(form, ids);
    // Kind and method are set apart here: Read would make a GET, and Write would mark the request
    // as needing the token.
    return {ApiRequest::Method::Post,
            ApiRequest::Kind::Read,
            std::string(kApi) + "stream/items/contents",
            {{"output", "json"}},
            std::move(form)};
}

ApiRequest EditTagRequest(std::span<const ItemId> ids, std::span<const std::string> add,
                          std::span<const std::string> remove) {
    FormFields form;
    AddIds(form, ids);
    // Two ids, one state to add and none to remove give the fields i, i, a.
    AddAll(form, "a", add);
    AddAll(form, "r", remove);
    return Write("edit-tag", std::move(form));
}

ApiRequest SubscribeRequest(std::string_view address, std::optional<std::string_view> title,
                            std::optional<std::string_view> label) {
    FormFields form{{"ac", "subscribe"}, {"s", FeedStreamId(address)}};
    // A title that is present but empty still sends "t=".
    if (title) {
        form.emplace_back("t", std::string(*title));
    }
    if (label) {
        // `label` is a plain name here and is turned into a stream id, whereas the labels of a
        // SubscriptionChange are stream ids already.
        form.emplace_back("a", LabelStreamId(*label));
    }
    return Write("subscription/edit", std::move(form));
}

ApiRequest EditSubscriptionRequest(const SubscriptionChange& edit) {
    FormFields form{{"ac", "edit"}, {"s", edit.streamId}};
    // Without a title the field is left out altogether, so a change of labels alone carries no
    // `t`.
    if (edit.title) {
        form.emplace_back("t", *edit.title);
    }
    AddAll(form, "a", edit.addLabels);
    AddAll(form, "r", edit.removeLabels);
    return Write("subscription/edit", std::move(form));
}

ApiRequest UnsubscribeRequest(std::string_view streamId) {
    // Takes the stream id as it stands, unlike SubscribeRequest, which derives one from the feed's
    // address.
    return Write("subscription/edit", {{"ac", "unsubscribe"}, {"s", std::string(streamId)}});
}

ApiRequest MarkAllAsReadRequest(std::string_view streamId, std::optional<std::int64_t> upTo) {
    FormFields form{{"s", std::string(streamId)}};
    // This instant is in microseconds, while `newerThan` of a StreamQuery is in seconds; passing
    // one for the other is off by a factor of a million.
    if (upTo) {
        form.emplace_back("ts", std::to_string(*upTo));
    }
    return Write("mark-all-as-read", std::move(form));
}

ApiRequest RenameTagRequest(std::string_view from, std::string_view to) {
    // Both go out unchanged, so the names held in a LabelRenamed must be made into stream ids
    // first.
    return Write("rename-tag", {{"s", std::string(from)}, {"dest", std::string(to)}});
}

ApiRequest DisableTagRequest(std::string_view streamId) {
    return Write("disable-tag", {{"s", std::string(streamId)}});
}

} // namespace tamsik
