#include "app/ui/Help.h"

#include <QDir>
#include <QPointer>
#include <QWidget>

#include "app/ui/MakerPages.h"
#include "app/ui/frmAbout.h"
#include "support/core/InstallationSettings.h"
#include "support/ui/CommandDispatch.h"
#include "support/ui/CommandKeys.h"
#include "support/ui/DesktopShell.h"

namespace tamsik {
QString HelpFile(const QString& dataDirectory) {
    return QDir(dataDirectory).filePath(QStringLiteral("aide.htm"));
}

void CHelp::Show(const QString& NewFile) const {
    OpenWithShell(QUrl::fromLocalFile(NewFile));
}

void RegisterHelpCommands(CommandDispatch& dispatch, QWidget& mainWindow,
                          const InstallationSettings& installation, const QString& helpFile) {
    dispatch.on(command::kHelpContents, [helpFile] { CHelp().Show(helpFile); });
    const struct {
        const char* key;
        MakerPage page;
    } pages[] = {
        {command::kMakerHome, MakerPage::Home},
        {command::kMakerProductInfo, MakerPage::Product},
        {command::kMakerFaq, MakerPage::Faq},
    };
    for (const auto& page : pages) {
        dispatch.on(QString::fromLatin1(page.key),
                    [address = MakerPageAddress(installation, page.page)] { OpenWithShell(address); });
    }
    dispatch.on(command::kAbout, [window = QPointer<QWidget>(&mainWindow), installation] {
        if (window != nullptr) {
            frmAbout about(installation, window);
            about.exec();
        }
    });
}

} // namespace tamsik
