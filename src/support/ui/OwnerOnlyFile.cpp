#include "support/ui/OwnerOnlyFile.h"

#include <QSaveFile>

namespace tamsik {

bool OpenForOwnerOnly(QSaveFile& file) {
    // QSaveFile gives a new file the user's usual mode, and a replacement the mode of the file it
    // replaces; the open file takes the owner's alone before anything is in it.
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        file.cancelWriting();
        return false;
    }
    return true;
}

} // namespace tamsik
