#pragma once

#include <string>
#include <string_view>

namespace tamsik {

// The form in which two addresses of one feed compare equal, as a person means them: the scheme
// and the host in lower case, a "feed:" text as the address it names ("feed://H/P" and
// "feed:H/P" name "http://H/P", "feed:https://H/P" names "https://H/P"), and the path without one
// slash at its end. The rest (the path's case, the query, "http" against "https") is kept: those
// are other addresses on many servers.
std::string ComparableFeedAddress(std::string_view address);

// True when `a` and `b` are the same feed's address in the sense above.
bool SameFeedAddress(std::string_view a, std::string_view b);

} // namespace tamsik
