/*
 * Builds the ids of label and feed streams by putting a prefix before the name or address, and
 * takes a label's name back out of an id.
 */
#include "sync/core/StreamIds.h"

namespace tamsik {
namespace {

constexpr std::string_view kUserPrefix = "user/";
constexpr std::string_view kLabelPart = "/label/";

} // namespace

std::string LabelStreamId(std::string_view name) {
    return std::string(kLabelPrefix) + std::string(name);
}

std::optional<std::string> LabelName(std::string_view streamId) {
    if (!streamId.starts_with(kUserPrefix)) {
        return std::nullopt;
    }
    const std::string_view rest = streamId.substr(kUserPrefix.size());
    const std::size_t user = rest.find('/');
    // For "user/1005/label/Tech", `user` is 4, "/label/" must start right there, and the name
    // begins at 4 + 7. Later slashes stay in the name.
    if (user == std::string_view::npos || user == 0 || rest.substr(user).find(kLabelPart) != 0) {
        return std::nullopt;
    }
    const std::string_view name = rest.substr(user + kLabelPart.size());
    if (name.empty()) {
        return std::nullopt;
    }
    return std::string(name);
}

std::string FeedStreamId(std::string_view address) {
    return std::string(kFeedPrefix) + std::string(address);
}

} // namespace tamsik
