#pragma once

#include <string>

#include "subscriptions/core/FeedDocument.h"

namespace tamsik {

// The feed the item list and the browser pane show, and where it came from. The main window owns
// one for the whole run; opening a feed, the subscription tree and the updates share it.
struct FeedOnDisplay {
    FeedDocument m_cCurrentFeed;
    // It was downloaded from the address in the address box and may be subscribed.
    bool m_bUnsubscribed = false;
    // It was loaded from tmp.xml (an address or a file opened without subscribing), so saving it
    // writes nobody's cache file.
    bool m_bFromTempFile = false;
    // Sent with the next address download; set by the login dialog, emptied when the user opens
    // the address box's text. Never written anywhere.
    std::string strUsername;
    std::string strPassword;
};

} // namespace tamsik
