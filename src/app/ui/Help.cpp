/*
 * Opens the help page, the maker's pages and the about box. RegisterHelpCommands ties these to the
 * Help menu's keys in the dispatch, and a click then runs the stored handler. Pages and files both
 * leave through OpenWithShell.
 */
#include "app/ui/Help.h"

#include <QDesktopServices>
#include <QDir>
#include <QPointer>
#include <QWidget>

#include "app/ui/CommandDispatch.h"
#include "app/ui/frmAbout.h"
#include "support/core/InstallationSettings.h"

namespace tamsik {
namespace {

QString PathAndQuery(MakerPage page) {
    switch (page) {
    case MakerPage::Home:
        return QStringLiteral("/");
    case MakerPage::Product:
        return QStringLiteral("/prog/Tamsik/");
    case MakerPage::Faq:
        return QStringLiteral("/prog/Tamsik/faq.php");
    case MakerPage::UpdateInformation:
        // The update page still knows this release by the number it was first published under.
        return QStringLiteral("/prog/Tamsik/update.php?version=3.0.4");
    }
    // Reached for a value outside the enumerators; such a page falls back to the home page.
    return QStringLiteral("/");
}

} // namespace

void OpenWithShell(const QUrl& target) {
    QDesktopServices::openUrl(target);
}

// The parts are joined without a separator, so the host must not end in a slash: the path brings
// its own.
QUrl MakerPageAddress(const InstallationSettings& installation, MakerPage page) {
    return QUrl(QStringLiteral("http://") + QString::fromStdString(installation.makerHost) +
                PathAndQuery(page));
}

QString HelpFile(const QString& dataDirectory) {
    return QDir(dataDirectory).filePath(QStringLiteral("aide.htm"));
}

void CHelp::Show(const QString& NewFile) const {
    OpenWithShell(QUrl::fromLocalFile(NewFile));
}

void RegisterHelpCommands(CommandDispatch& dispatch, QWidget& mainWindow,
                          const InstallationSettings& installation, const QString& helpFile) {
    dispatch.on(QStringLiteral("mnuAideSommaire"), [helpFile] { CHelp().Show(helpFile); });
    const struct {
        const char* key;
        MakerPage page;
    } pages[] = {
        {"mnuWebAccueil", MakerPage::Home},
        {"mnuWebInfos", MakerPage::Product},
        {"mnuWebFAQ", MakerPage::Faq},
    };
    for (const auto& page : pages) {
        // The address is worked out at registration and kept in the handler, so a later change of
        // the installation settings does not reach it.
        dispatch.on(QString::fromLatin1(page.key),
                    [address = MakerPageAddress(installation, page.page)] { OpenWithShell(address); });
    }
    dispatch.on(QStringLiteral("mnuApropos"), [window = QPointer<QWidget>(&mainWindow), installation] {
        // The QPointer turns null once the window is destroyed, and the command then does nothing.
        if (window != nullptr) {
            frmAbout about(installation, window);
            about.exec();
        }
    });
}

} // namespace tamsik
