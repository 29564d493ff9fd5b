#pragma once

#include <string>
#include <string_view>

namespace tamsik {

// The tray icon's tooltip: the program and its version, then the unread items of every
// subscription while there are any.
std::string TrayToolTip(std::string_view shortVersion, int unread);

} // namespace tamsik
