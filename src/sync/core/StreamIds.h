#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tamsik {

// The stream ids of the Google Reader API: what `s=`, `xt=`, `it=`, `a=` and `r=` name.
inline constexpr std::string_view kReadingListStream = "user/-/state/com.google/reading-list";
inline constexpr std::string_view kReadState = "user/-/state/com.google/read";
inline constexpr std::string_view kStarredState = "user/-/state/com.google/starred";
inline constexpr std::string_view kLabelPrefix = "user/-/label/";
inline constexpr std::string_view kFeedPrefix = "feed/";

// "user/-/label/<name>", the name as it is (the request's encoding deals with its characters).
std::string LabelStreamId(std::string_view name);
// The name in "user/-/label/<name>"; nothing for another stream. Servers also write the user's
// number in place of "-" ("user/1005921515/label/Tech"), which counts as a label too.
std::optional<std::string> LabelName(std::string_view streamId);
// "feed/<address>": how a new subscription is named. Existing subscriptions keep the id the
// server gave them, which need not hold the address (FreshRSS: "feed/12").
std::string FeedStreamId(std::string_view address);

} // namespace tamsik
