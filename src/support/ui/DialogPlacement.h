#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace tamsik {

// Where a window of `size` goes to be centred on `owner` (outer frames, screen coordinates). Each
// difference of sizes is halved by integer division, dropping the remainder towards zero; the
// window is not pushed back onto the screen, so a dialog follows a main window partly off it.
QPoint CentredOn(const QRect& owner, const QSize& size);

// Centres the dialog's frame on its owner's window; nothing without an owner. A dialog not yet
// framed by the window system is taken to get a frame like its owner's, so that where it opens
// does not depend on when the window system tells its frame.
void CentreOnOwner(QWidget& dialog);

} // namespace tamsik
