#pragma once

#include <QUrl>

namespace tamsik {

// Hands an address or a file to the desktop, which opens it with its default application (the
// web browser for pages). Whether that worked is the desktop's to report, not ours.
void OpenWithShell(const QUrl& target);

} // namespace tamsik
