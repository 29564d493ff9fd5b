#pragma once

#include <string_view>

namespace tamsik {

// Whether two feed addresses name the same feed as the reader means them: the scheme and the
// host in any case, with or without a slash alone at the end of the path, a feed: link as the
// address it stands for, blanks around the text ignored. The path, the query and the user name
// keep their case, since a server may tell them apart. Texts that are no address (a file path)
// are compared as they stand.
bool SameFeedAddress(std::string_view left, std::string_view right);

} // namespace tamsik
