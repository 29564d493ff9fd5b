#pragma once

#include <filesystem>

#include <QString>

namespace tamsik {

// File names cross between Qt and the core in the system's file name encoding.
std::filesystem::path ToPath(const QString& path);
QString ToQString(const std::filesystem::path& path);

// Whether both name the same file: the same path once normalised, or one file reached by two
// paths (a link, another spelling of a case-blind name).
bool SamePath(const std::filesystem::path& a, const std::filesystem::path& b);

} // namespace tamsik
