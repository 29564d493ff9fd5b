/*
 * Checks that the text form of the toolbar bands and its parsed form convert into each other
 * without loss. Parsing gives an empty optional for anything but a Bands element, and formatting
 * must reproduce the built-in layout exactly.
 */
#include "app/core/RebarLayout.h"

#include <gtest/gtest.h>

#include "app/core/Settings.h"

namespace tamsik {
namespace {

TEST(RebarLayout, ReadsAndWritesTheBuiltInLayoutToTheLetter) {
    const std::optional<RebarLayout> layout = ParseRebarLayout(params::kBuiltInRebarLayout);
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->rowCount, 2);
    ASSERT_EQ(layout->bands.size(), 3U);
    // The second band is looked at closely because its chevron is set, unlike that of the third.
    const RebarBand& toolBar = layout->bands[1];
    EXPECT_EQ(toolBar.id, 2);
    EXPECT_EQ(toolBar.data, "ToolBar");
    EXPECT_EQ(toolBar.top, 21);
    EXPECT_EQ(toolBar.right, 200);
    EXPECT_EQ(toolBar.bottom, 54);
    EXPECT_EQ(toolBar.childMinWidth, 94);
    EXPECT_TRUE(toolBar.chevron);
    EXPECT_FALSE(layout->bands[2].chevron);
    EXPECT_EQ(FormatRebarLayout(*layout), params::kBuiltInRebarLayout);
}

TEST(RebarLayout, RefusesWhatIsNoBandsElement) {
    for (const char* text : {"", "<Bands", "<Other/>", "not xml"}) {
        EXPECT_FALSE(ParseRebarLayout(text)) << text;
    }
    // A Bands element without children is a valid layout with no bands, not a refusal.
    const std::optional<RebarLayout> empty = ParseRebarLayout("<Bands/>");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->bands.empty());
}

TEST(RebarLayout, EscapesBandCaptions) {
    RebarLayout layout;
    layout.rowCount = 1;
    // The caption holds a quote, an ampersand and angle brackets, which would break the attribute
    // if they were written unescaped.
    layout.bands.push_back(RebarBand{1, "MenuBar", 0, 0, 10, 20, 5, 5, false, "a \"b\" & <c>", false});
    const std::optional<RebarLayout> back = ParseRebarLayout(FormatRebarLayout(layout));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->bands.at(0).text, "a \"b\" & <c>");
}

} // namespace
} // namespace tamsik
