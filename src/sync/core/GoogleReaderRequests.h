#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sync/core/FormEncoding.h"
#include "sync/core/ItemId.h"

namespace tamsik {

// What one request of the Google Reader API sends, below the API root
// ("https://rss.example.org/api/greader.php"). The client adds the root, the Authorization
// header, and for a write the token `T=` at the end of the form.
struct ApiRequest {
    enum class Method { Get, Post };
    enum class Kind {
        // accounts/ClientLogin: no Authorization; its form carries the password.
        Login,
        // Reads, and reader/api/0/token itself.
        Read,
        // Needs the write token; the server answers "OK".
        Write,
    };

    Method method = Method::Get;
    Kind kind = Kind::Read;
    // Percent-encoded already, without a leading '/': "reader/api/0/stream/contents/feed%2F12".
    std::string path;
    FormFields query;
    // The body of a POST, form-encoded when sent.
    FormFields form;

    bool operator==(const ApiRequest&) const = default;
};

// Which items of a stream a read of ids or contents asks for.
struct StreamQuery {
    // "feed/12", "user/-/label/Tech", kReadingListStream, ...
    std::string streamId = "user/-/state/com.google/reading-list";
    // Items per page (`n=`); the server may give fewer.
    int count = 1000;
    // Only items the server received after this instant, in seconds since 1970 (`ot=`).
    std::optional<std::int64_t> newerThan;
    // Leave out the items with this state or label (`xt=`), such as kReadState for the unread ones.
    std::string excludeTag;
    // Only the items with this state or label (`it=`), such as kStarredState.
    std::string includeTag;
    // The `continuation` of the page before; empty for the first page (`c=`).
    std::string continuation;

    bool operator==(const StreamQuery&) const = default;
};

// A change of one subscription (`subscription/edit` with ac=edit): a new title, labels to add
// and to remove (stream ids, "user/-/label/<name>"). Moving between labels adds the one and
// removes the other in the same request.
struct SubscriptionChange {
    std::string streamId;
    std::optional<std::string> title;
    std::vector<std::string> addLabels;
    std::vector<std::string> removeLabels;

    bool operator==(const SubscriptionChange&) const = default;
};

ApiRequest ClientLoginRequest(std::string_view login, std::string_view password);
ApiRequest WriteTokenRequest();
ApiRequest SubscriptionListRequest();
ApiRequest TagListRequest();
ApiRequest UnreadCountRequest();
ApiRequest ItemIdsRequest(const StreamQuery& query);
ApiRequest StreamContentsRequest(const StreamQuery& query);
// The items named, in the long form, one `i=` each.
ApiRequest ItemContentsRequest(std::span<const ItemId> ids);

// Adds the states or labels of `add` to every item of `ids` and takes away those of `remove`.
ApiRequest EditTagRequest(std::span<const ItemId> ids, std::span<const std::string> add,
                          std::span<const std::string> remove);
// Subscribes to the feed at `address`, with its title and in the label `label` when given.
ApiRequest SubscribeRequest(std::string_view address, std::optional<std::string_view> title,
                            std::optional<std::string_view> label);
ApiRequest EditSubscriptionRequest(const SubscriptionChange& edit);
ApiRequest UnsubscribeRequest(std::string_view streamId);
// Marks read the items of `streamId` received up to `upTo` (microseconds since 1970, `ts=`), or
// all of them.
ApiRequest MarkAllAsReadRequest(std::string_view streamId, std::optional<std::int64_t> upTo);
// Renames the label `from` to `to`, both stream ids.
ApiRequest RenameTagRequest(std::string_view from, std::string_view to);
// Deletes the label `streamId` ("user/-/label/<name>"): its subscriptions leave it.
ApiRequest DisableTagRequest(std::string_view streamId);

} // namespace tamsik
