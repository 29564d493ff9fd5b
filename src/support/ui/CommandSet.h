#pragma once

class QAction;
class QMenu;
class QString;
class QWidget;

namespace tamsik {

// The main window's commands as the panes see them: the menu items and toolbar buttons they
// enable and disable, the pop-up menus they show. Each is found by its key (CommandKeys.h).
class CommandSet {
public:
    // A menu item, a submenu's own item or a toolbar button; null for an unknown key.
    virtual QAction* action(const QString& key) const = 0;
    // A submenu of the main menu or a pop-up menu; null for an unknown key.
    virtual QMenu* menu(const QString& key) const = 0;
    // The toolbar button that shows the command, for a menu that drops down below it; null when
    // no toolbar shows it.
    virtual QWidget* button(const QString& key) const = 0;

protected:
    ~CommandSet() = default;
};

} // namespace tamsik
