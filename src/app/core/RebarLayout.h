#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tamsik {

// One band of the main window's top area as params.xml keeps it; measures in pixels.
struct RebarBand {
    int id = 0;
    std::string data; // "MenuBar", "ToolBar" or "StyleBar"
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int childMinWidth = 0;
    int childIdealWidth = 0;
    bool chevron = false;
    std::string text;
    bool fixed = false;
};

// The `Bands` element: the bands in the order they are written, and the number of rows.
struct RebarLayout {
    int rowCount = 0;
    std::vector<RebarBand> bands;
};

// Nothing when the text is not a well-formed `Bands` element.
[[nodiscard]] std::optional<RebarLayout> ParseRebarLayout(std::string_view bands);

// The `Bands` element on one line, each `Band` with its attributes in their fixed order.
std::string FormatRebarLayout(const RebarLayout& layout);

} // namespace tamsik
