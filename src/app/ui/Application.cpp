#include "app/ui/Application.h"

#include <QMessageBox>

#include <cstdlib>
#include <optional>

#include "app/core/ParamsFile.h"
#include "app/ui/DataDirectoryInstaller.h"
#include "app/ui/WindowPlacement.h"
#include "app/ui/frmPrinc.h"
#include "support/core/DataDirectory.h"
#include "support/ui/FilePaths.h"

namespace tamsik {
namespace {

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

Application::Application(QString executableDirectory, QObject* parent)
    : QObject(parent)
    , m_executableDirectory(std::move(executableDirectory)) {
}

Application::~Application() = default;

bool Application::Main() {
    const std::filesystem::path executableDirectory = ToPath(m_executableDirectory);
    m_installation = LoadInstallationSettings(executableDirectory);
    m_dataDirectory = ResolveDataDirectory(
        {Environment("TAMSIK_HOME"), executableDirectory, Environment("XDG_DATA_HOME"), Environment("HOME")});
    QString error;
    if (!InstallDataDirectory(ToQString(m_dataDirectory), &error)) {
        ShowStartError(error);
        return false;
    }

    const std::filesystem::path soundPath = m_dataDirectory / std::string(params::kNotificationSoundFile);
    std::optional<Settings> loaded = LoadParams(m_dataDirectory / "params.xml", soundPath.string());
    if (!loaded) {
        ShowSettingsLoadFailure();
        return false;
    }
    m_settings = std::move(*loaded);

    m_frmPrinc = std::make_unique<frmPrinc>();
    connect(m_frmPrinc.get(), &frmPrinc::closing, this, &Application::ShutdownApp);
    PlaceMainWindow(*m_frmPrinc, m_settings);
    if (m_settings.startMode == params::kStartModeHidden) {
        m_frmPrinc->showMinimized();
    } else {
        m_frmPrinc->show();
    }
    return true;
}

void Application::ShutdownApp() {
    StoreMainWindowGeometry(*m_frmPrinc, m_settings);
    if (!SaveParams(m_dataDirectory / "params.xml", m_settings)) {
        ShowSettingsWriteFailure();
    }
}

void Application::ShowStartError(const QString& description) const {
    QMessageBox::critical(nullptr, QStringLiteral("Tamsik"), description + QStringLiteral("\n\nTamsik"));
}

} // namespace tamsik
