#include "app/ui/OptionsAutostart.h"

#include <optional>
#include <string>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QString>

#include "support/core/AutostartEntry.h"
#include "support/ui/FilePaths.h"

namespace tamsik {
namespace {

#ifdef Q_OS_WIN

const QString kRunKey = QStringLiteral(R"(HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Run)");
// What a read gives when there is no value: only that exact text reads as off.
const QString kNoValue = QStringLiteral("?");

QString ValueName() {
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

// The executable's directory and name without its extension, between double quotes: Windows
// finds the ".exe" itself. A program at the root of a drive has one backslash after the colon.
QString QuotedProgram() {
    QString directory = QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
    if (!directory.endsWith(QLatin1Char('\\'))) {
        directory += QLatin1Char('\\');
    }
    return QLatin1Char('"') + directory + ValueName() + QLatin1Char('"');
}

#else

std::optional<std::string> Environment(const char* name) {
    if (!qEnvironmentVariableIsSet(name)) {
        return std::nullopt;
    }
    // As bytes: a directory name is whatever the system holds, in no particular encoding.
    return qgetenv(name).toStdString();
}

AutostartPlaces PlacesOfThisSession() {
    return {Environment("XDG_CONFIG_HOME"), Environment("HOME")};
}

std::filesystem::path ThisExecutable() {
    return ToPath(QCoreApplication::applicationFilePath());
}

#endif

} // namespace

bool IsStartWithWindows() {
#ifdef Q_OS_WIN
    const QSettings run(kRunKey, QSettings::NativeFormat);
    return run.value(ValueName(), kNoValue).toString() != kNoValue;
#else
    return tamsik::IsStartWithWindows(PlacesOfThisSession(), ThisExecutable());
#endif
}

void SetStartWithWindows(bool enable) {
#ifdef Q_OS_WIN
    QSettings run(kRunKey, QSettings::NativeFormat);
    if (enable) {
        run.setValue(ValueName(), QuotedProgram());
    } else {
        run.remove(ValueName());
    }
    // A refused write stays unreported; the registry keeps what it had.
    run.sync();
#else
    tamsik::SetStartWithWindows(enable, PlacesOfThisSession(), ThisExecutable());
#endif
}

} // namespace tamsik
