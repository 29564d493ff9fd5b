#pragma once

class QWidget;

namespace tamsik {

struct Settings;

// Places the main window at the stored position (its frame's top left) and size, brought onto
// the nearest screen when it would not show there (see WindowOnScreen).
void PlaceMainWindow(QWidget& window, const Settings& settings);

// Stores the window's normal geometry, the one it comes back to when restored, so that a
// window closed while maximised or minimised reopens at its usual place.
void StoreMainWindowGeometry(const QWidget& window, Settings& settings);

// Brings the main window back: shows it if hidden (in the tray), restores it if minimised (to
// maximised when it was) and puts it in front. A later start and the tray both ask for this.
void ActivatePreviousInstance(QWidget& window);

} // namespace tamsik
