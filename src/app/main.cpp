#include <string>
#include <vector>

#include <QApplication>
#include <QDir>

#include "app/core/CommandLineText.h"
#include "app/ui/Application.h"
#include "app/ui/SceneGraphRendering.h"
#include "app/ui/TerminationSignal.h"
#include "app/ui/frmPrinc.h"
#include "support/core/Version.h"
#include "support/ui/FilePaths.h"
#include "support/ui/FrenchTranslations.h"

int main(int argc, char* argv[]) {
    // The embedded browser shares its graphics contexts with the windows.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    tamsik::ChooseSceneGraphRendering();
    // No display name: on X11 Qt would append it to every window's title, and each window names
    // itself ("Tamsik 3.1", "Options", ...).
    QApplication::setApplicationName(QStringLiteral("tamsik"));
    QApplication::setApplicationVersion(
        QString::fromLatin1(tamsik::kVersion.data(), static_cast<qsizetype>(tamsik::kVersion.size())));
    QApplication::setDesktopFileName(QStringLiteral("tamsik"));
    // The window may be hidden in the tray while a dialog closes; only the shutdown ends the run.
    QApplication::setQuitOnLastWindowClosed(false);
    tamsik::InstallQtFrenchTranslations(application);

    std::vector<std::string> arguments;
    for (const QString& argument : QCoreApplication::arguments().mid(1)) {
        arguments.push_back(argument.toStdString());
    }
    const QString commandLine =
        QString::fromStdString(tamsik::CommandLineText(arguments, tamsik::ToPath(QDir::currentPath())));

    // Asked to end from outside, the program still saves everything on its way out. A signal
    // that comes during the start is served once the event loop runs.
    tamsik::TerminationSignal termination;
    tamsik::Application tamsik(QApplication::applicationDirPath(), commandLine);
    if (!tamsik.Main()) {
        return tamsik.exitCode();
    }
    QObject::connect(&termination, &tamsik::TerminationSignal::terminationRequested, &tamsik,
                     &tamsik::Application::CloseOnSignal);
    return QApplication::exec();
}
