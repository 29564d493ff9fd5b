/*
 * Checks the classifier that decides from a renderer name whether drawing is done by the
 * processor, with one table row per name.
 */
#include "app/core/SoftwareRenderer.h"

#include <vector>

#include <gtest/gtest.h>

namespace tamsik {
namespace {

TEST(SoftwareRenderer, TellsTheRenderersThatDrawOnTheCpu) {
    struct Case {
        const char* renderer;
        bool software;
    };
    // Empty and blank names count as software. The radeonsi row contains "LLVM" yet expects false,
    // so matching that word alone would fail here.
    for (const Case& row : std::vector<Case>{
             {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
             {"softpipe", true},
             {"Software Rasterizer", true},
             {"Gallium 0.4 on SWR", true},
             {"GDI Generic", true},
             {"Microsoft Basic Render Driver", true},
             {"", true},
             {"  ", true},
             {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
             {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
             {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
             {"ANGLE (Intel, Intel(R) UHD Graphics 630 Direct3D11 vs_5_0 ps_5_0, D3D11)", false},
         }) {
        EXPECT_EQ(IsSoftwareRenderer(row.renderer), row.software) << row.renderer;
    }
}

} // namespace
} // namespace tamsik
