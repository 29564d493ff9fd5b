#include "app/ui/Application.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include <QCoreApplication>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QTreeWidget>

#include "app/core/ParamsFile.h"
#include "app/ui/CommandBars.h"
#include "app/ui/DataDirectoryInstaller.h"
#include "app/ui/DesktopNotifications.h"
#include "app/ui/Help.h"
#include "app/ui/MainWindowPanes.h"
#include "app/ui/NewItemsAnnouncer.h"
#include "app/ui/SyncSchedule.h"
#include "app/ui/WindowPlacement.h"
#include "app/ui/frmOptions.h"
#include "app/ui/frmPrinc.h"
#include "app/ui/frmSysTray.h"
#include "app/ui/frmUpdate.h"
#include "exchange/ui/frmExport.h"
#include "exchange/ui/frmImport.h"
#include "reading/ui/BrowserPane.h"
#include "reading/ui/ItemList.h"
#include "subscriptions/core/AddressRules.h"
#include "subscriptions/ui/FeedLoading.h"
#include "subscriptions/ui/SitePictures.h"
#include "subscriptions/ui/SubscriptionTree.h"
#include "subscriptions/ui/SubscriptionUpdater.h"
#include "subscriptions/ui/UpdateScheduler.h"
#include "support/core/DataDirectory.h"
#include "support/ui/CommandKeys.h"
#include "support/ui/FilePaths.h"
#include "support/ui/Pictures.h"
#include "sync/ui/frmCompteSynchro.h"

namespace tamsik {
namespace {

// Long enough for the window to be drawn and the update at start to be on its way.
constexpr std::chrono::seconds kSitePicturesDelay{10};

std::optional<std::string> Environment(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::nullopt : std::optional<std::string>(value);
}

void ShowSettingsLoadFailure() {
    QMessageBox::critical(nullptr, QStringLiteral("Erreur"),
                          QStringLiteral("Erreur lors du chargement du fichier de configuration\n\n"
                                         "Le programme va maintenant se terminer"));
}

void ShowSettingsWriteFailure() {
    QMessageBox::critical(nullptr, QStringLiteral("Erreur"),
                          QStringLiteral("Erreur lors du chargement du fichier de configuration"));
}

} // namespace

Application::Application(QString executableDirectory, QString commandLine, QObject* parent)
    : QObject(parent)
    , m_executableDirectory(std::move(executableDirectory))
    , m_commandLine(std::move(commandLine)) {
}

Application::~Application() = default;

bool Application::Main() {
    const std::filesystem::path executableDirectory = ToPath(m_executableDirectory);
    m_installation = LoadInstallationSettings(executableDirectory);
    m_dataDirectory = ResolveDataDirectory(
        {Environment("TAMSIK_HOME"), executableDirectory, Environment("XDG_DATA_HOME"), Environment("HOME")});
    // One instance per user and data directory: a later start hands its command line over and
    // ends; the running instance brings its window to the front.
    if (!m_singleInstance.IsFirstInstance(ToQString(m_dataDirectory))) {
        m_singleInstance.handOver(m_commandLine);
        m_exitCode = 0;
        return false;
    }
    m_exitCode = 1;
    QString error;
    if (!InstallDataDirectory(ToQString(m_dataDirectory), &error)) {
        ShowStartError(error);
        return false;
    }

    const std::filesystem::path soundPath = m_dataDirectory / std::string(params::kNotificationSoundFile);
    std::optional<Settings> loaded =
        LoadParams(m_dataDirectory / "params.xml", soundPath.string(), m_installation.passwordKeyPrefix);
    if (!loaded) {
        ShowSettingsLoadFailure();
        return false;
    }
    m_settings = std::move(*loaded);

    LoadMainWindow();
    PlaceMainWindow(*m_frmPrinc, m_settings);
    ShowMainWindow();
    // The window and the update at start come first; the pictures wait their turn.
    QTimer::singleShot(kSitePicturesDelay, m_panes.sitePictures, &SitePictures::Start);
    // The counts feeds.xml did not keep come from the cache files once the window is there.
    m_panes.subscriptionTree->CountUnreadInBackground();
    // The account's server is asked once the window is there, and again whenever the account
    // changes; only a deletion through the dialog takes the account's folder away.
    if (m_settings.syncAccount) {
        m_panes.syncSchedule->Follow(m_settings.syncAccount);
    }
    connect(this, &Application::syncAccountChanged, m_panes.syncSchedule,
            [this] { m_panes.syncSchedule->Follow(m_settings.syncAccount); });
    connect(m_panes.syncSchedule, &SyncSchedule::accountDeletedHere, this, &Application::ForgetSyncAccount);
    m_exitCode = 0;
    return true;
}

// The main window's load, in this order: later steps use what earlier ones built.
void Application::LoadMainWindow() {
    m_helpFile = HelpFile(ToQString(m_dataDirectory));
    // Bands, panes, list columns, status bar and the stored band layout.
    m_frmPrinc = std::make_unique<frmPrinc>(m_settings);
    m_frmPrinc->setWindowIcon(Pictures::program());
    connect(m_frmPrinc.get(), &frmPrinc::closing, this, &Application::UnloadMainWindow);

    // Menus, the main toolbar and the browser toolbar.
    m_commandBars = new CommandBars(*m_frmPrinc, m_settings, m_dispatch);
    RegisterHelpCommands(m_dispatch, *m_frmPrinc, m_installation, m_helpFile);

    // The panes, each with what it uses, and the commands with a dialog of their own.
    m_panes = MainWindowPanes(*m_frmPrinc, *m_commandBars, m_dispatch, m_settings, m_feedOnDisplay,
                              m_DESCrypt, m_dataDirectory, m_installation);
    m_dispatch.on(command::kImportFeeds,
                  [this] { ShowImportWizard(*m_frmPrinc, *m_panes.subscriptionTree, m_dataDirectory); });
    m_dispatch.on(command::kExportFeeds, [this] { ShowExportDialog(*m_frmPrinc, m_dataDirectory); });
    m_dispatch.on(command::kOptions, [this] { ShowOptionsDialog(*m_frmPrinc, m_settings); });
    m_dispatch.on(command::kSyncAccount, [this] { ChangeSyncAccount(); });

    m_panes.browserPane->ShowHomePage();
    m_panes.subscriptionTree->LoadTree();
    m_panes.sitePictures->ShowStoredPictures();
    SeedUpdateValidators();

    m_frmUpdate = std::make_unique<frmUpdate>(m_settings);
    m_desktopNotifications = std::make_unique<DesktopNotifications>();
    m_newItemsAnnouncer =
        std::make_unique<NewItemsAnnouncer>(m_settings, *m_frmUpdate, *m_desktopNotifications);
    connect(m_panes.subscriptionUpdater, &SubscriptionUpdater::newItemsAnnounced, m_newItemsAnnouncer.get(),
            &NewItemsAnnouncer::Announce);

    m_tray = std::make_unique<MainWindowTray>(*m_frmPrinc);
    m_tray->ShowUnreadTotal(m_panes.subscriptionTree->unreadTotal());
    connect(m_panes.subscriptionTree, &SubscriptionTree::unreadTotalChanged, m_tray.get(),
            &MainWindowTray::ShowUnreadTotal);
    m_tray->SetTrayIcon(true);

    // From here on a later start finds this instance.
    connect(&m_singleInstance, &SingleInstance::activationRequested, this,
            [this] { ActivatePreviousInstance(*m_frmPrinc); });
    connect(&m_singleInstance, &SingleInstance::commandLineReceived, this, [this](const QString& text) {
        WhenNoFeedLoads(this, [this, text] { OpenFromCommandLine(text); });
    });
    m_singleInstance.MarkInstanceWindow();

    if (!m_commandLine.isEmpty()) {
        OpenFromCommandLine(m_commandLine);
    }
    // The update at start, or the periodic check.
    m_panes.updateScheduler->Start(m_settings.autoUpdate);
}

void Application::ShowMainWindow() {
    if (m_settings.startMode == params::kStartModeHidden) {
        // Hidden in the tray; without a tray the window is never stranded, only minimised.
        if (!m_tray->hasTrayIcon()) {
            m_frmPrinc->showMinimized();
        }
    } else {
        m_frmPrinc->show();
    }
}

void Application::CloseOnSignal() {
    m_closingOnSignal = true;
    // A parse under way ends first: the shutdown saves the feed it brings.
    WhenNoFeedLoads(this, [this] {
        if (m_frmPrinc) {
            m_frmPrinc->close();
        }
    });
}

void Application::OpenFromCommandLine(const QString& text) {
    // An address comes as it is; a file path between the quotes a command line keeps.
    m_frmPrinc->txtURL()->setText(QString::fromStdString(BoxTextFromCommandLine(text.toStdString())));
    m_frmPrinc->lvwItems()->clear();
    m_dispatch.dispatch(command::kOpenAddress);
}

// The close cannot be cancelled; everything that must be saved is saved in this order.
void Application::UnloadMainWindow() {
    // No update may merge or announce while the program closes; waiting announcements are dropped.
    m_panes.updateScheduler->Stop();
    m_panes.subscriptionUpdater->Stop();
    m_frmUpdate->Unload();
    // A refusal from the desktop that still comes back must not bring the pop-up up again.
    m_newItemsAnnouncer.reset();
    // Read marks of the feed on display reach its file; nothing can be reported at this point.
    static_cast<void>(m_feedOnDisplay.m_cCurrentFeed.save());
    m_settings.rebarLayout = m_frmPrinc->currentRebarLayout().toStdString();
    m_tray->SetTrayIcon(false);
    ShutdownApp();
    // A window closed while hidden in the tray does not end the event loop by itself.
    QCoreApplication::quit();
}

void Application::ShutdownApp() {
    StoreMainWindowGeometry(*m_frmPrinc, m_settings);
    const QTreeWidget* list = m_frmPrinc->lvwItems();
    for (std::size_t column = 0; column < kColumnCount; ++column) {
        const int index = static_cast<int>(column);
        // Where the user dragged it, hidden or not.
        m_settings.columnPosition[column] = static_cast<std::int16_t>(list->header()->visualIndex(index));
        // A hidden column is stored with width 0, so that it starts hidden again.
        if (column != kColumnRead) {
            m_settings.columnWidth[column] =
                list->isColumnHidden(index)
                    ? std::int16_t{0}
                    : static_cast<std::int16_t>(std::min(list->columnWidth(index), 32767));
        }
    }
    // The intervals, cache periods, credentials, last updates, validators and open folders of
    // the run.
    KeepUpdateValidators();
    // Nothing can be shown at shutdown; a feeds.xml that cannot be written keeps the state it had.
    static_cast<void>(m_panes.subscriptionTree->SaveTreeState());
    const std::filesystem::path params = m_dataDirectory / "params.xml";
    if (!SaveParams(params, m_settings, m_installation.passwordKeyPrefix)) {
        if (m_closingOnSignal) {
            const QString failure =
                QStringLiteral("Tamsik : le fichier de configuration %1 n'a pas pu être enregistré\n")
                    .arg(QDir::toNativeSeparators(ToQString(params)));
            std::fputs(failure.toLocal8Bit().constData(), stderr);
        } else {
            ShowSettingsWriteFailure();
        }
    }
    m_singleInstance.release();
}

// The account is written at once, not only at shutdown: a password typed in is not lost to a
// program that does not close normally.
void Application::ChangeSyncAccount() {
    if (!EditSyncAccount(*m_frmPrinc, m_settings.syncAccount)) {
        return;
    }
    SaveSyncAccount();
    emit syncAccountChanged();
}

void Application::ForgetSyncAccount() {
    m_settings.syncAccount.reset();
    SaveSyncAccount();
    emit syncAccountChanged();
}

void Application::SaveSyncAccount() {
    const std::filesystem::path params = m_dataDirectory / "params.xml";
    if (!SaveParams(params, m_settings, m_installation.passwordKeyPrefix)) {
        QMessageBox::critical(m_frmPrinc.get(), QStringLiteral("Erreur"),
                              QStringLiteral("Le fichier de configuration %1 n'a pas pu être enregistré ; "
                                             "le programme essaiera à nouveau en se fermant.")
                                  .arg(QDir::toNativeSeparators(ToQString(params))));
    }
}

// The validators of each subscription's last answer, as feeds.xml kept them, for its next request.
void Application::SeedUpdateValidators() {
    const SubscriptionTables& tables = m_panes.subscriptionTree->tables();
    for (const auto& [key, ttl] : tables.updatettl) {
        const std::optional<std::string> etag = tables.etags.Get(key);
        const std::optional<std::string> lastModified = tables.lastmodified.Get(key);
        if (etag || lastModified) {
            m_panes.subscriptionUpdater->setValidators(key,
                                                       {QString::fromStdString(etag.value_or("")),
                                                        QString::fromStdString(lastModified.value_or(""))});
        }
    }
}

// The validators the updates of the run received go into the tables SaveTreeState writes, for
// the subscriptions still in the tree.
void Application::KeepUpdateValidators() {
    SubscriptionTables& tables = m_panes.subscriptionTree->tables();
    for (const auto& [key, validators] : m_panes.subscriptionUpdater->validators()) {
        if (!tables.updatettl.Contains(key)) {
            continue;
        }
        const auto keep = [&key](SubscriptionTable<std::string>& table, const QString& value) {
            if (value.isEmpty()) {
                table.Remove(key);
            } else {
                table.Set(key, value.toStdString());
            }
        };
        keep(tables.etags, validators.entityTag);
        keep(tables.lastmodified, validators.lastModified);
    }
}

void Application::ShowStartError(const QString& description) const {
    QMessageBox::critical(nullptr, QStringLiteral("Tamsik"), description + QStringLiteral("\n\nTamsik"));
}

} // namespace tamsik
