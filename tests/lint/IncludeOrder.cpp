// Reads every #include "..." of a source tree and names each one that runs against its layers:
// a subsystem includes only itself and the subsystems below it, and a core/ file no ui/ file.
// Prints one line per fault, "file:line: what", and ends with status 1 when there is any.

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

// From the bottom up.
constexpr std::array<std::string_view, 6> kLayers{"support",  "subscriptions", "reading",
                                                  "exchange", "sync",          "app"};
constexpr std::string_view kOrder = "support < subscriptions < reading < exchange < sync < app";

struct Place {
    std::size_t layer = 0;
    bool core = false;
};

std::optional<std::size_t> LayerOf(std::string_view subsystem) {
    const auto found = std::find(kLayers.begin(), kLayers.end(), subsystem);
    if (found == kLayers.end()) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(found - kLayers.begin());
}

// "reading/core/ItemRows.h" is in reading, core; a file directly in a subsystem's folder
// (app/main.cpp) counts as its ui.
std::optional<Place> PlaceOf(const fs::path& relative) {
    auto part = relative.begin();
    if (part == relative.end()) {
        return std::nullopt;
    }
    const std::optional<std::size_t> layer = LayerOf(part->string());
    if (!layer) {
        return std::nullopt;
    }
    ++part;
    return Place{*layer, part != relative.end() && part->string() == "core"};
}

bool IsSource(const fs::path& file) {
    const std::string name = file.filename().string();
    for (std::string_view end : {".h", ".cpp", ".h.in"}) {
        if (name.size() > end.size() && name.compare(name.size() - end.size(), end.size(), end) == 0) {
            return true;
        }
    }
    return false;
}

// The faults of one file, each as "file:line: what".
std::vector<std::string> FaultsOf(const fs::path& root, const fs::path& file) {
    static const std::regex include(R"re(^\s*#\s*include\s*"([^"]+)")re");
    const fs::path relative = file.lexically_relative(root);
    const std::string name = relative.generic_string();
    const std::optional<Place> source = PlaceOf(relative);
    if (!source) {
        return {name + ":1: is in none of the layers " + std::string(kOrder)};
    }
    std::vector<std::string> faults;
    std::ifstream in(file);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        std::smatch match;
        if (!std::regex_search(line, match, include)) {
            continue;
        }
        const std::string included = match[1].str();
        const std::optional<Place> target = PlaceOf(fs::path(included));
        if (!target) {
            continue; // beside the file, or generated outside the layers
        }
        const std::string where = name + ":" + std::to_string(number) + ": includes \"" + included + "\"";
        if (target->layer > source->layer) {
            faults.push_back(where + ", above it in " + std::string(kOrder));
        } else if (source->core && !target->core) {
            faults.push_back(where + ": core/ includes no ui/");
        }
    }
    return faults;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: " << argv[0] << " <source tree>\n";
        return 2;
    }
    const fs::path root(argv[1]);
    std::vector<fs::path> files;
    std::error_code error;
    for (fs::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
        if (it->is_regular_file() && IsSource(it->path())) {
            files.push_back(it->path());
        }
    }
    if (error || files.empty()) {
        std::cerr << root.string() << ": no source files to read\n";
        return 2;
    }
    std::sort(files.begin(), files.end());
    int faults = 0;
    for (const fs::path& file : files) {
        for (const std::string& fault : FaultsOf(root, file)) {
            std::cout << fault << '\n';
            ++faults;
        }
    }
    return faults == 0 ? 0 : 1;
}
