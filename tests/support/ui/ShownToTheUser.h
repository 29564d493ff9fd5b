#pragma once

#include <QWidget>
#include <QWindow>

namespace tamsik::test {

// A window as a person meets it: visible, drawn on the screen and holding the focus. Until the
// platform has delivered its expose and activation events, the window's geometry may still be the
// one it asked for rather than the one it got, and its focus widget has not yet taken the focus
// (which changes, for instance, what QFileDialog::selectFile does to the name box).
inline bool ShownToTheUser(const QWidget& window) {
    const QWindow* handle = window.windowHandle();
    return window.isVisible() && handle != nullptr && handle->isExposed() && window.isActiveWindow();
}

} // namespace tamsik::test
