#pragma once

#include <QDialog>
#include <QLocale>
#include <QString>

#include "app/core/Settings.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace tamsik {

class UpDownButtons;

// The user's preferences: start, feeds and mail. It edits the program's one `Settings` in place,
// and only when "Appliquer" is pressed; the autostart entry is written at that moment too, while
// params.xml waits for the shutdown. Closing drops whatever was not applied. It owns its controls;
// `Settings` belongs to the application.
class frmOptions : public QDialog {
    Q_OBJECT
public:
    // Centred on `owner`'s window each time it opens, when there is one.
    explicit frmOptions(Settings& settings, QWidget* owner = nullptr);
    ~frmOptions() override;

    QTabWidget* tstrOpt() const { return m_tstrOpt; }
    QPushButton* cmdAppliquer() const { return m_cmdAppliquer; }
    QPushButton* cmdFermer() const { return m_cmdFermer; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* makeGeneralPage();
    QWidget* makeFluxPage();
    QWidget* makeMailsPage();
    void addPage(QWidget* page, const QString& key, const QString& caption);
    void fill();
    void connectChanges();
    void enableApply();
    void showDependentControls();
    void correctReadDelay();
    void correctPort();
    void followSecurityWithPort();
    void chooseSound();
    void apply();
    void placeControls();
    SmtpSecurity chosenSecurity() const;

    Settings& m_settings;
    // The autostart entry as last read or written; the entry is written only when the box differs.
    bool m_bStartWithWindows = false;
    QLocale m_locale;

    QTabWidget* m_tstrOpt = nullptr;
    QCheckBox* m_chkDemWin = nullptr;
    QLabel* m_lblMode = nullptr;
    QComboBox* m_cmbMode = nullptr;
    QCheckBox* m_chkDesktopNotify = nullptr;
    QCheckBox* m_chkAutoUpdate = nullptr;
    QCheckBox* m_chkNotify = nullptr;
    QLineEdit* m_txtSon = nullptr;
    QToolButton* m_Image1 = nullptr;
    QLineEdit* m_txtRead = nullptr;
    UpDownButtons* m_UpDown1 = nullptr;
    QCheckBox* m_chkNoRead = nullptr;
    QLineEdit* m_txtSMTPServer = nullptr;
    QLineEdit* m_txtSMTPPort = nullptr;
    QComboBox* m_cmbSMTPSecurity = nullptr;
    QLineEdit* m_txtSMTPUsername = nullptr;
    QLineEdit* m_txtSMTPPassword = nullptr;
    QLineEdit* m_txtFromName = nullptr;
    QLineEdit* m_txtFromMail = nullptr;
    QPushButton* m_cmdAppliquer = nullptr;
    QPushButton* m_cmdFermer = nullptr;
};

// The command "mnuOptions": the options dialog, modal over `owner`, on the program's settings.
void ShowOptionsDialog(QWidget& owner, Settings& settings);

// The autostart box's caption: the session is what starts programs outside Windows.
#ifdef Q_OS_WIN
inline constexpr const char* kStartWithSystemCaption = "Lancer Tamsik au démarrage de Windows";
#else
inline constexpr const char* kStartWithSystemCaption = "Lancer Tamsik au démarrage de la session";
#endif

} // namespace tamsik
