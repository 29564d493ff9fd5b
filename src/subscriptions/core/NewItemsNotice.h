#pragma once

#include <string>

namespace tamsik {

// Whether an update that brings new items announces them, and the sound it plays then.
struct NewItemsNotice {
    bool notifyNew = false; // pop-up and sound for feeds with new items
    std::string soundPath;
};

} // namespace tamsik
