#include "app/ui/frmSysTray.h"

#include <QAction>
#include <QCursor>
#include <QFile>
#include <QFont>
#include <QMenu>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

#include "app/core/TrayToolTip.h"
#include "app/ui/WindowPlacement.h"
#include "app/ui/frmPrinc.h"
#include "support/core/Version.h"

namespace tamsik {

frmSysTray::frmSysTray(QObject* parent)
    : QObject(parent)
    , m_mnuPopup(std::make_unique<QMenu>(QStringLiteral("&Popup"))) {
    setObjectName(QStringLiteral("frmSysTray"));
    m_mnuPopup->setObjectName(QStringLiteral("mnuPopup"));
    connect(m_mnuPopup.get(), &QMenu::triggered, this, [this](QAction* item) {
        const int index = static_cast<int>(m_mnuSysTray.indexOf(item));
        if (index >= 0) {
            emit MenuClick(index, item->data().toString());
        }
    });

    // Where no notification area exists nothing is put on screen, and nobody is told: the main
    // window asks `hasIcon` and keeps minimising harmless.
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        return;
    }
    m_trayIcon = new QSystemTrayIcon(this);
    // The desktop opens the menu itself on a right click; on X11 it does so on the press, as the
    // user expects, and `ShowMenu` then finds it open.
    m_trayIcon->setContextMenu(m_mnuPopup.get());
    connect(m_trayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        switch (reason) {
        case QSystemTrayIcon::Trigger:
            emit SysTrayMouseDown(kLeftButton);
            break;
        case QSystemTrayIcon::Context:
            emit SysTrayMouseDown(kRightButton);
            break;
        case QSystemTrayIcon::DoubleClick:
            // Qt reports double-clicks of the left button only.
            emit SysTrayDoubleClick(kLeftButton);
            break;
        default:
            break;
        }
    });
}

frmSysTray::~frmSysTray() {
    // The icon refers to the menu; it leaves the notification area before the menu goes.
    delete m_trayIcon;
    m_trayIcon = nullptr;
}

int frmSysTray::AddMenuItem(const QString& caption, const QString& key, bool isDefault) {
    QAction* item =
        caption == QLatin1String("-") ? m_mnuPopup->addSeparator() : m_mnuPopup->addAction(caption);
    item->setObjectName(key);
    item->setData(key);
    const int index = static_cast<int>(m_mnuSysTray.size());
    m_mnuSysTray.append(item);
    if (isDefault) {
        m_defaultMenuIndex = index;
        // Styles differ in how they mark the default action; the bold face is what users know.
        QFont bold = item->font();
        bold.setBold(true);
        item->setFont(bold);
        m_mnuPopup->setDefaultAction(item);
    }
    return index;
}

QAction* frmSysTray::menuItem(int index) const {
    return index >= 0 && index < m_mnuSysTray.size() ? m_mnuSysTray.at(index) : nullptr;
}

void frmSysTray::setToolTip(const QString& text) {
    m_toolTip = text;
    if (m_trayIcon != nullptr) {
        m_trayIcon->setToolTip(text);
    }
}

void frmSysTray::setIconHandle(const QIcon& icon) {
    if (icon.cacheKey() == m_iconHandle.cacheKey()) {
        return;
    }
    m_iconHandle = icon;
    if (m_trayIcon != nullptr) {
        m_trayIcon->setIcon(icon);
        // Shown only once it has a picture: an icon without one would be an empty slot.
        if (!icon.isNull()) {
            m_trayIcon->show();
        }
    }
}

void frmSysTray::ShowMenu() {
    if (!m_mnuPopup->isVisible()) {
        m_mnuPopup->popup(QCursor::pos());
    }
}

MainWindowTray::MainWindowTray(frmPrinc& window, QObject* parent)
    : QObject(parent)
    , m_window(window) {
}

MainWindowTray::~MainWindowTray() = default;

void MainWindowTray::SetTrayIcon(bool show) {
    if (!show) {
        m_frmSysTray.reset();
        m_window.setHidesWhenMinimised(false);
        return;
    }
    if (m_frmSysTray != nullptr) {
        return;
    }
    m_frmSysTray = std::make_unique<frmSysTray>();
    m_frmSysTray->AddMenuItem(QStringLiteral("&Ouvrir"), QStringLiteral("ouvrir"), true);
    m_frmSysTray->AddMenuItem(QStringLiteral("-"), QString(), false);
    m_frmSysTray->AddMenuItem(QStringLiteral("&Quitter"), QStringLiteral("quitter"), false);
    m_frmSysTray->setToolTip(ToolTipText());
    m_frmSysTray->setIconHandle(TrayIconFor(m_window));
    connect(m_frmSysTray.get(), &frmSysTray::SysTrayDoubleClick, this, &MainWindowTray::onSysTrayDoubleClick);
    connect(m_frmSysTray.get(), &frmSysTray::SysTrayMouseDown, this, &MainWindowTray::onSysTrayMouseDown);
    connect(m_frmSysTray.get(), &frmSysTray::MenuClick, this, &MainWindowTray::onMenuClick);
    // Without a tray a hidden window could not be found again.
    m_window.setHidesWhenMinimised(m_frmSysTray->hasIcon());
}

void MainWindowTray::ShowUnreadTotal(int unread) {
    m_unread = unread;
    if (m_frmSysTray != nullptr) {
        m_frmSysTray->setToolTip(ToolTipText());
    }
}

QString MainWindowTray::ToolTipText() const {
    return QString::fromStdString(TrayToolTip(kShortVersion, m_unread));
}

void MainWindowTray::onSysTrayDoubleClick(int) {
    ActivatePreviousInstance(m_window);
}

void MainWindowTray::onSysTrayMouseDown(int button) {
    if (button == frmSysTray::kRightButton && m_frmSysTray != nullptr) {
        m_frmSysTray->ShowMenu();
    }
}

void MainWindowTray::onMenuClick(int, const QString& key) {
    if (key == QLatin1String("ouvrir")) {
        ActivatePreviousInstance(m_window);
    } else if (key == QLatin1String("quitter")) {
        // Queued like the close box's own request: the shutdown removes this icon and its menu,
        // which are still delivering the click.
        QTimer::singleShot(0, &m_window, [window = &m_window] { window->close(); });
    }
}

QIcon TrayIconFor(const QWidget& window) {
    const QString drawing = QStringLiteral(":/icons/tamsik.svg");
    if (QFile::exists(drawing)) {
        return QIcon(drawing);
    }
    if (!window.windowIcon().isNull()) {
        return window.windowIcon();
    }
    return window.style()->standardIcon(QStyle::SP_ComputerIcon);
}

} // namespace tamsik
