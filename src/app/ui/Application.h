#pragma once

#include <QObject>
#include <QString>

#include <filesystem>
#include <memory>

#include "app/core/Settings.h"
#include "support/core/InstallationSettings.h"

namespace tamsik {

class frmPrinc;

// The program from start-up to shutdown. It owns the settings and the main window for the whole
// run; the main window's close runs `ShutdownApp`.
class Application : public QObject {
    Q_OBJECT
public:
    explicit Application(QString executableDirectory, QObject* parent = nullptr);
    ~Application() override;

    // Start-up: the data directory, the settings, the main window placed and shown (or kept
    // minimised). False when the program must end; the user has been told why.
    bool Main();

    frmPrinc* mainWindow() const { return m_frmPrinc.get(); }
    const Settings& settings() const { return m_settings; }
    const std::filesystem::path& dataDirectory() const { return m_dataDirectory; }
    const InstallationSettings& installation() const { return m_installation; }

private:
    void ShutdownApp();
    void ShowStartError(const QString& description) const;

    QString m_executableDirectory;
    std::filesystem::path m_dataDirectory;
    InstallationSettings m_installation;
    Settings m_settings;
    std::unique_ptr<frmPrinc> m_frmPrinc;
};

} // namespace tamsik
