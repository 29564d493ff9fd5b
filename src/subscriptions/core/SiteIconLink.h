#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tamsik {

// The largest icon the subscription tree shows well; a larger one is scaled down to a blur.
inline constexpr int kLargestSiteIconSize = 64;

// The address of the icon `html` announces with `<link rel="icon">` or `rel="shortcut icon"`,
// resolved as FeedLinksInPage resolves links: the link whose `sizes` declares the largest size
// up to kLargestSiteIconSize pixels, the first one of those on a tie; when no link declares such
// a size, the first link. Addresses that are not http or https are left out. Nothing when the page
// announces no icon. Parses the bytes only; nothing is fetched.
std::optional<std::string> AnnouncedIconAddress(std::string_view html, std::string_view pageAddress);

// "/favicon.ico" on the host of `homePage`, where sites kept their icon before pages announced
// it; nothing when `homePage` is no http or https address.
std::optional<std::string> FaviconAddress(std::string_view homePage);

} // namespace tamsik
