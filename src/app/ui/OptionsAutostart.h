#pragma once

namespace tamsik {

// This program's entry among the programs the user's session starts: the XDG autostart entry
// named after the executable, or on Windows the value of the current user's Run key. Nothing is
// cached: each call asks the system again.
bool IsStartWithWindows();

// Writes or removes the entry. Failures are not reported; the next IsStartWithWindows tells.
void SetStartWithWindows(bool enable);

} // namespace tamsik
