#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tamsik::test {

// One of the files the program saves in its data directory, switched between two contents by the
// program's own saving code: the crash and full-disk tests and the process they kill share it.
struct SavedDataFile {
    std::string kind; // "cache", "feeds" or "params"
    std::filesystem::path relativePath;
    // Puts a first content into `file`, its directory included.
    void (*create)(const std::filesystem::path& file);
    // Loads `file`, changes it to the other content and saves it as the program does: a cache
    // file switches the read mark of its first item, feeds.xml gains or loses the folder "Neuf"
    // (key 9), params.xml switches the new-items notification. False when it does not load or
    // the save fails.
    bool (*switchContent)(const std::filesystem::path& file);
    // The program's own loader accepts `file`.
    bool (*loads)(const std::filesystem::path& file);
};

// The cache file of a subscription, feeds.xml and params.xml.
const std::vector<SavedDataFile>& SavedDataFiles();

// The names of the temporary files a save of `file` leaves beside it.
std::vector<std::string> TemporariesBeside(const std::filesystem::path& file);

} // namespace tamsik::test
