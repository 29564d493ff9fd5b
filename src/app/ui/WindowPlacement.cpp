#include "app/ui/WindowPlacement.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "app/core/Settings.h"
#include "app/core/WindowOnScreen.h"

namespace tamsik {
namespace {

// params.xml keeps 16-bit values; a larger one would make the file unreadable at the next start.
std::int16_t Clamped(int pixels) {
    return static_cast<std::int16_t>(std::clamp<int>(pixels, std::numeric_limits<std::int16_t>::min(),
                                                     std::numeric_limits<std::int16_t>::max()));
}

} // namespace

void PlaceMainWindow(QWidget& window, const Settings& settings) {
    // A monitor removed or a smaller screen since the last run must not leave the window out of
    // reach; the settings keep what was stored until the window's geometry is saved again.
    std::vector<ScreenRect> areas;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect area = screen->availableGeometry();
        areas.push_back({area.x(), area.y(), area.width(), area.height()});
    }
    const ScreenRect placed = WindowOnScreen(
        {settings.windowX, settings.windowY, settings.windowWidth, settings.windowHeight}, areas);
    window.move(placed.x, placed.y);
    window.resize(placed.width, placed.height);
}

void StoreMainWindowGeometry(const QWidget& window, Settings& settings) {
    const bool normal = !window.isMaximized() && !window.isMinimized() && !window.isFullScreen();
    const QRect geometry = normal ? window.geometry() : window.normalGeometry();
    // move() and pos() work on the frame, geometry() on the inside: keep the frame's offset.
    const QPoint frameOffset = window.geometry().topLeft() - window.pos();
    const QPoint framePosition = geometry.topLeft() - frameOffset;
    settings.windowX = Clamped(framePosition.x());
    settings.windowY = Clamped(framePosition.y());
    settings.windowWidth = Clamped(geometry.width());
    settings.windowHeight = Clamped(geometry.height());
}

void ActivatePreviousInstance(QWidget& window) {
    if (window.isMinimized()) {
        window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    }
    if (!window.isVisible()) {
        window.show();
    }
    window.raise();
    window.activateWindow();
}

} // namespace tamsik
