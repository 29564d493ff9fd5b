#pragma once

#include <string_view>

namespace tamsik {

// Whether an OpenGL implementation that names itself `renderer` (its GL_RENDERER) draws on the
// CPU: Mesa's llvmpipe, softpipe and swrast, OpenSWR, and the software OpenGL of Windows and its
// WARP device. An empty name (no OpenGL at all) counts as one.
bool IsSoftwareRenderer(std::string_view renderer);

} // namespace tamsik
