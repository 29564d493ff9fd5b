/*
 * Lower-cases a renderer name and searches it for the names of known CPU renderers.
 */
#include "app/core/SoftwareRenderer.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace tamsik {

bool IsSoftwareRenderer(std::string_view renderer) {
    // A name of blanks alone would match no entry below, so it is answered first.
    if (renderer.find_first_not_of(" \t") == std::string_view::npos) {
        return true;
    }
    std::string folded(renderer);
    std::transform(folded.begin(), folded.end(), folded.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Entries must be lower case, as they are sought in the folded name.
    constexpr std::array<std::string_view, 6> kSoftware{
        "llvmpipe", "softpipe", "software rasterizer", "swr", "gdi generic", "microsoft basic render driver"};
    return std::any_of(kSoftware.begin(), kSoftware.end(),
                       [&folded](std::string_view name) { return folded.find(name) != std::string::npos; });
}

} // namespace tamsik
