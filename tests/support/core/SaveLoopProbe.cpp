// Saves one data file over and over with the program's own saving code, switching it between two
// contents (see SavedDataFiles), until it is killed: the process CrashSafetyTest kills at random
// moments.
//
//   tamsik_save_loop_probe cache|feeds|params <file>
//
// One byte goes to standard output once the file has loaded and the saving starts. Exit status:
// 2 wrong arguments, 3 the file does not load, 4 a save failed.

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "support/core/SavedDataFiles.h"

namespace {

constexpr int kWrongArguments = 2;
constexpr int kNotLoaded = 3;
constexpr int kSaveFailed = 4;

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        return kWrongArguments;
    }
    const std::vector<tamsik::test::SavedDataFile>& files = tamsik::test::SavedDataFiles();
    const std::string_view kind(argv[1]);
    const auto saved =
        std::find_if(files.begin(), files.end(),
                     [kind](const tamsik::test::SavedDataFile& file) { return file.kind == kind; });
    const std::filesystem::path file(argv[2]);
    if (saved == files.end()) {
        return kWrongArguments;
    }
    if (!saved->loads(file)) {
        return kNotLoaded;
    }
    // A byte that does not arrive makes the test see a probe that never started, which it reports.
    static_cast<void>(::write(STDOUT_FILENO, "s", 1));
    for (;;) {
        if (!saved->switchContent(file)) {
            return kSaveFailed;
        }
    }
}
