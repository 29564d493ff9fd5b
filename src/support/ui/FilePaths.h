#pragma once

#include <QString>

#include <filesystem>

namespace tamsik {

// File names cross between Qt and the core in the system's file name encoding.
std::filesystem::path ToPath(const QString& path);
QString ToQString(const std::filesystem::path& path);

} // namespace tamsik
