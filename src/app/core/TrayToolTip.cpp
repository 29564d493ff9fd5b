/*
 * Builds the tooltip text; a count of zero or less leaves just the name and version.
 */
#include "app/core/TrayToolTip.h"

namespace tamsik {

std::string TrayToolTip(std::string_view shortVersion, int unread) {
    std::string tip = "Tamsik " + std::string(shortVersion);
    if (unread > 0) {
        tip += " \u2014 " + std::to_string(unread) + " messages non lus";
    }
    return tip;
}

} // namespace tamsik
