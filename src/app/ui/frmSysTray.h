#pragma once

#include <memory>

#include <QIcon>
#include <QList>
#include <QObject>
#include <QString>

class QAction;
class QMenu;
class QSystemTrayIcon;
class QWidget;

namespace tamsik {

class frmPrinc;

// The notification-area icon and its menu. It owns the icon (when the desktop has a tray), the
// menu `mnuPopup` and its items; the icon is shown from construction to destruction. It only
// reports what the user did to the icon; what that means is the main window's business.
class frmSysTray : public QObject {
    Q_OBJECT
public:
    // Mouse buttons as the events report them.
    static constexpr int kLeftButton = 1;
    static constexpr int kRightButton = 2;

    explicit frmSysTray(QObject* parent = nullptr);
    ~frmSysTray() override;

    // Appends an item to the menu; a "-" caption makes a separator. The item's object name is
    // its key. The default item is drawn bold. Returns the item's index.
    int AddMenuItem(const QString& caption, const QString& key, bool isDefault);

    QString ToolTip() const { return m_toolTip; }
    void setToolTip(const QString& text);
    QIcon IconHandle() const { return m_iconHandle; }
    void setIconHandle(const QIcon& icon);
    int DefaultMenuIndex() const { return m_defaultMenuIndex; }

    // Pops the menu up at the mouse, unless the desktop already opened it for the same click.
    void ShowMenu();

    // False where the desktop has no notification area: then nothing was put on screen.
    bool hasIcon() const { return m_trayIcon != nullptr; }

    QMenu* mnuPopup() const { return m_mnuPopup.get(); }
    QAction* menuItem(int index) const;

signals:
    void SysTrayMouseDown(int button);
    void SysTrayDoubleClick(int button);
    void MenuClick(int index, const QString& key);

private:
    std::unique_ptr<QMenu> m_mnuPopup;
    QList<QAction*> m_mnuSysTray; // owned by the menu
    int m_defaultMenuIndex = -1;
    QString m_toolTip;
    QIcon m_iconHandle;
    QSystemTrayIcon* m_trayIcon = nullptr; // a child; null where the desktop has no tray
};

// The main window's side of the tray icon: it holds `m_frmSysTray` for the main window, fills
// its menu and answers its events. The main window must outlive it.
class MainWindowTray : public QObject {
    Q_OBJECT
public:
    explicit MainWindowTray(frmPrinc& window, QObject* parent = nullptr);
    ~MainWindowTray() override;

    // True creates the icon with its menu, tooltip and the window's icon and tells the window
    // whether minimising may hide it; false removes the icon.
    void SetTrayIcon(bool show);

    // Null unless the icon was created and not yet removed.
    frmSysTray* trayForm() const { return m_frmSysTray.get(); }
    // Whether an icon is in the notification area now.
    bool hasTrayIcon() const { return m_frmSysTray != nullptr && m_frmSysTray->hasIcon(); }

    void onSysTrayDoubleClick(int button);
    void onSysTrayMouseDown(int button);
    void onMenuClick(int index, const QString& key);

    // The tooltip names the unread items of every subscription, now and when the icon is created.
    void ShowUnreadTotal(int unread);

private:
    QString ToolTipText() const;

    frmPrinc& m_window;
    int m_unread = 0;
    std::unique_ptr<frmSysTray> m_frmSysTray;
};

// The program's icon for the tray: our drawing, else the window's icon, else the style's
// computer icon, so that the tray never gets an invisible empty icon.
QIcon TrayIconFor(const QWidget& window);

} // namespace tamsik
