/*
 * Passes a URL to Qt's desktop services, ignoring the returned success flag.
 */
#include "support/ui/DesktopShell.h"

#include <QDesktopServices>

namespace tamsik {

void OpenWithShell(const QUrl& target) {
    QDesktopServices::openUrl(target);
}

} // namespace tamsik
