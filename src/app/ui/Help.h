#pragma once

#include <QString>
#include <QUrl>

class QWidget;

namespace tamsik {

class CommandDispatch;
struct InstallationSettings;

// Hands an address or a file to the desktop, which opens it with its default application (the
// web browser for pages). Whether that worked is the desktop's to report, not ours.
void OpenWithShell(const QUrl& target);

// The maker's pages, all on the installation's maker host over plain HTTP.
enum class MakerPage {
    Home,              // "/"
    Product,           // "/prog/Tamsik/"
    Faq,               // "/prog/Tamsik/faq.php"
    UpdateInformation, // "/prog/Tamsik/update.php?version=3.0.4"
};
QUrl MakerPageAddress(const InstallationSettings& installation, MakerPage page);

// The help page installed in the data directory.
QString HelpFile(const QString& dataDirectory);

// Opens the help page. Holds nothing; the page is shown by the system's browser, which has no
// counterpart of named help windows or topic numbers, so only the file is given.
class CHelp {
public:
    void Show(const QString& NewFile) const;
};

// The Help menu's commands: "mnuAideSommaire" (the help page), "mnuWebAccueil", "mnuWebInfos",
// "mnuWebFAQ" (the maker's pages) and "mnuApropos" (the about box, modal over `mainWindow`).
// `mainWindow` must outlive the dispatch's use of these commands; the other values are copied.
void RegisterHelpCommands(CommandDispatch& dispatch, QWidget& mainWindow,
                          const InstallationSettings& installation, const QString& helpFile);

} // namespace tamsik
