#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace tamsik {

// Where a window of `size` goes to be centred on `owner` (outer frames, screen coordinates). Each
// difference of sizes is halved by integer division, dropping the remainder towards zero; the
// window is not pushed back onto the screen, so a dialog follows a main window partly off it.
QPoint CentredOn(const QRect& owner, const QSize& size);

} // namespace tamsik
