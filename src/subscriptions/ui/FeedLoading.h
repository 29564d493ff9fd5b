#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>

#include <QObject>

#include "subscriptions/core/FeedLoad.h"

namespace tamsik {

class FeedDocument;

// Feed files are parsed off the window's thread: a hostile feed can keep libxml2 busy for
// seconds, and the window must keep repainting meanwhile. The caller waits in an event loop
// that leaves the user's input out, so that nothing the user does can start another load; what
// the network and the timers bring that would load or merge a feed is put off until no load
// waits any more (`WhenNoFeedLoads`).

// `document.load(path)`, its parse on a thread of its own. A failed load leaves `document` as it
// was, as `load` does.
[[nodiscard]] FeedLoad LoadFeedDocument(FeedDocument& document, const std::filesystem::path& path);

bool FeedLoadsWaiting();

// Runs `work` now when no load waits, else once the loads waiting now have ended; never after
// `context` is gone.
void WhenNoFeedLoads(QObject* context, std::function<void()> work);

} // namespace tamsik
