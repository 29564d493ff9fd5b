#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tamsik {

// The token in the answer of `accounts/ClientLogin`: lines "Name=value" (SID, LSID, Auth), of
// which only Auth counts; it goes in "Authorization: GoogleLogin auth=<token>". Lines may end in
// CR LF. Nothing when there is no Auth line or it is empty: a login page in HTML, a proxy's
// notice, a server that is not the API.
std::optional<std::string> ParseClientLoginAuth(std::string_view answer);

// The answer of `reader/api/0/token`: the write token alone, maybe followed by a line break.
// Nothing for an empty answer or one with spaces, markup or several lines in it.
std::optional<std::string> ParseWriteToken(std::string_view answer);

} // namespace tamsik
