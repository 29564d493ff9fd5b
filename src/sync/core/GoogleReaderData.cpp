/*
 * Tells whether an item is read or starred by searching its categories, ignoring which user they
 * name.
 */
#include "sync/core/GoogleReaderData.h"

#include <algorithm>
#include <string_view>

#include "sync/core/StreamIds.h"

namespace tamsik {
namespace {

// States come as "user/-/state/..." or with the user's number in place of "-"
// ("user/1005921515/state/com.google/read").
bool HasState(const std::vector<std::string>& categories, std::string_view state) {
    constexpr std::string_view kUser = "user/";
    // "user/-/state/com.google/read" leaves "/state/com.google/read". A state without a slash
    // after the user part would make substr throw.
    const std::string_view wanted = state.substr(state.find('/', kUser.size()));
    return std::any_of(categories.begin(), categories.end(), [&](const std::string& category) {
        // For a category shorter than the prefix, find gives npos.
        const std::size_t user = category.find('/', kUser.size());
        return category.starts_with(kUser) && user != std::string::npos &&
               std::string_view(category).substr(user) == wanted;
    });
}

} // namespace

bool Item::isRead() const {
    return HasState(categories, kReadState);
}

bool Item::isStarred() const {
    return HasState(categories, kStarredState);
}

} // namespace tamsik
