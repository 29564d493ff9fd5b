/*
 * Converts file names between QString and std::filesystem::path, as wide strings on Windows and
 * QFile's encoded bytes elsewhere, and compares paths.
 */
#include "support/ui/FilePaths.h"

#include <system_error>

#include <QFile>

namespace tamsik {

std::filesystem::path ToPath(const QString& path) {
#ifdef _WIN32
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

QString ToQString(const std::filesystem::path& path) {
#ifdef _WIN32
    return QString::fromStdWString(path.wstring());
#else
    return QFile::decodeName(QByteArray::fromStdString(path.string()));
#endif
}

bool SamePath(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code error;
    // Equal normalised names match even when no such file exists; otherwise the file system
    // decides, and its failure gives false instead of an exception.
    return a.lexically_normal() == b.lexically_normal() || std::filesystem::equivalent(a, b, error);
}

} // namespace tamsik
