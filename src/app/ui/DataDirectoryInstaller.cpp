#include "app/ui/DataDirectoryInstaller.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "support/ui/OwnerOnlyFile.h"

namespace tamsik {
namespace {

// The directories above it get the user's usual mode; the one asked for is its owner's alone.
bool MakeDirectory(const QString& path, QString* error) {
    const QString clean = QDir::cleanPath(path);
    if (!QFileInfo(clean).isDir() && QDir().mkpath(QFileInfo(clean).absolutePath())) {
        QDir().mkdir(clean, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    // Made here or by another start meanwhile: either will do.
    if (QFileInfo(clean).isDir()) {
        return true;
    }
    *error = QStringLiteral("Impossible de créer le répertoire %1").arg(QDir::toNativeSeparators(path));
    return false;
}

bool CopyWhole(const QString& resource, const QString& target, QString* error) {
    QFile source(resource);
    QSaveFile copy(target);
    if (source.open(QIODevice::ReadOnly) && OpenForOwnerOnly(copy) && copy.write(source.readAll()) >= 0 &&
        copy.commit()) {
        return true;
    }
    *error = QStringLiteral("Impossible d'écrire le fichier %1 : %2")
                 .arg(QDir::toNativeSeparators(target), copy.errorString());
    return false;
}

} // namespace

bool InstallDataDirectory(const QString& directory, QString* error) {
    if (!MakeDirectory(directory, error) || !MakeDirectory(QDir(directory).filePath("feeds"), error)) {
        return false;
    }
    QDirIterator resources(QStringLiteral(":/datadir"), QDir::Files);
    while (resources.hasNext()) {
        const QFileInfo resource(resources.next());
        const QString target = QDir(directory).filePath(resource.fileName());
        if (!QFileInfo::exists(target) && !CopyWhole(resource.filePath(), target, error)) {
            return false;
        }
    }
    return true;
}

} // namespace tamsik
