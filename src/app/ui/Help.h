#pragma once

#include <QString>

class QWidget;

namespace tamsik {

class CommandDispatch;
struct InstallationSettings;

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
