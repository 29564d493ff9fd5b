#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tamsik {

// The program's arguments (those after its own path) as the one text a Windows command line
// gives: an address beginning "http://", "https://" or "feed:" as it is; anything else is a file
// path put between double quotes, a file:// address becoming its local path first (an address of
// any other kind is quoted as it is). The running instance may have another working directory
// than the start that hands it the text, so a relative path is made absolute against
// `workingDirectory`. Arguments are joined by one space.
std::string CommandLineText(const std::vector<std::string>& arguments,
                            const std::filesystem::path& workingDirectory);

} // namespace tamsik
