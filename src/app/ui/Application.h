#pragma once

#include <filesystem>
#include <memory>

#include <QObject>
#include <QString>

#include "app/core/Settings.h"
#include "app/ui/MainWindowPanes.h"
#include "app/ui/SingleInstance.h"
#include "subscriptions/ui/FeedOnDisplay.h"
#include "support/core/InstallationSettings.h"
#include "support/core/clsDES.h"
#include "support/ui/CommandDispatch.h"

namespace tamsik {

class BrowserPane;
class CommandBars;
class DesktopNotifications;
class FeedOpener;
class ItemList;
class MainWindowTray;
class NewItemsAnnouncer;
class SubscriptionTree;
class SubscriptionUpdater;
class UpdateScheduler;
class frmPrinc;
class frmUpdate;

// The program from start-up to shutdown. It owns the settings, the command dispatch and the main
// window for the whole run; the main window's close runs the shutdown.
class Application : public QObject {
    Q_OBJECT
public:
    explicit Application(QString executableDirectory, QString commandLine = {}, QObject* parent = nullptr);
    ~Application() override;

    // Start-up: the data directory, the settings, the main window loaded, placed and shown (or
    // kept hidden in the tray). False when the program must end: another instance runs and was
    // handed the command line (exit code 0), or the start failed and the user was told why (1).
    bool Main();
    int exitCode() const { return m_exitCode; }

    // Puts a command-line text (an address, a feed: link or a quoted file path) into the
    // address box and opens it as if Enter had been pressed there.
    void OpenFromCommandLine(const QString& text);

    // Closes the main window for a signal from outside: nobody may be there to answer a box, so
    // a file that cannot be written at shutdown is reported on standard error instead.
    void CloseOnSignal();

    frmPrinc* mainWindow() const { return m_frmPrinc.get(); }
    CommandBars* commandBars() const { return m_commandBars; }
    const Settings& settings() const { return m_settings; }
    FeedOnDisplay& feedOnDisplay() { return m_feedOnDisplay; }
    ItemList* itemList() const { return m_panes.itemList; }
    BrowserPane* browserPane() const { return m_panes.browserPane; }
    FeedOpener* feedOpener() const { return m_panes.feedOpener; }
    SubscriptionTree* subscriptionTree() const { return m_panes.subscriptionTree; }
    frmUpdate* newItemsPopUp() const { return m_frmUpdate.get(); }
    MainWindowTray* tray() const { return m_tray.get(); }
    SubscriptionUpdater* subscriptionUpdater() const { return m_panes.subscriptionUpdater; }
    UpdateScheduler* updateScheduler() const { return m_panes.updateScheduler; }
    CommandDispatch& dispatch() { return m_dispatch; }
    const std::filesystem::path& dataDirectory() const { return m_dataDirectory; }
    const InstallationSettings& installation() const { return m_installation; }

signals:
    // The synchronisation account was set up, changed or deleted through its dialog (or deleted
    // with its folder) and is in
    // `settings().syncAccount` and params.xml.
    void syncAccountChanged();

private:
    void LoadMainWindow();
    void ShowMainWindow();
    void UnloadMainWindow();
    void ShutdownApp();
    void ChangeSyncAccount();
    // The user deleted the account's folder, which deletes the account as the dialog's
    // "Supprimer le compte" does.
    void ForgetSyncAccount();
    // params.xml written now; a box says when it could not be.
    void SaveSyncAccount();
    void ShowStartError(const QString& description) const;
    void SeedUpdateValidators();
    void KeepUpdateValidators();

    QString m_executableDirectory;
    QString m_commandLine;
    int m_exitCode = 0;
    bool m_closingOnSignal = false;
    std::filesystem::path m_dataDirectory;
    InstallationSettings m_installation;
    Settings m_settings;
    CommandDispatch m_dispatch;
    SingleInstance m_singleInstance; // outlives the main window
    FeedOnDisplay m_feedOnDisplay;   // outlives the panes that show it
    clsDES m_DESCrypt;               // the one cipher of stored passwords
    std::unique_ptr<frmPrinc> m_frmPrinc;
    // Owned by the main window.
    CommandBars* m_commandBars = nullptr;
    MainWindowPanes m_panes; // children of the main window
    std::unique_ptr<MainWindowTray> m_tray;
    // A window of its own, so that it shows while the main window is in the tray.
    std::unique_ptr<frmUpdate> m_frmUpdate;
    std::unique_ptr<DesktopNotifications> m_desktopNotifications;
    // Sends each announcement to the pop-up or to the desktop; uses the two above.
    std::unique_ptr<NewItemsAnnouncer> m_newItemsAnnouncer;
    QString m_helpFile;
};

} // namespace tamsik
