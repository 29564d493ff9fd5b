/*
 * Checks the caption given to an item without a title: the start of its description as plain text
 * on one line, at most sixty characters before an ellipsis, or else its link. A table covers
 * markup, blanks and cuts, and a separate test covers the counting of accented letters.
 */
#include "reading/core/UntitledItemCaption.h"

#include <ostream>
#include <string>

#include <gtest/gtest.h>

namespace tamsik {
namespace {

struct CaptionCase {
    const char* name;
    std::string description;
    std::string link;
    std::string caption;
};

void PrintTo(const CaptionCase& row, std::ostream* out) {
    *out << row.name;
}

std::string CaseName(const ::testing::TestParamInfo<CaptionCase>& row) {
    return row.param.name;
}

class UntitledCaptions : public ::testing::TestWithParam<CaptionCase> {};

TEST_P(UntitledCaptions, ShowTheFirstWordsOfTheDescriptionElseTheLink) {
    EXPECT_EQ(UntitledItemCaption(GetParam().description, GetParam().link), GetParam().caption);
}

// Exactly the longest text that stays whole.
const std::string kSixty(60, 'x');

// In LongerCutAtAWord the words up to "la" take 59 characters and the next word would pass 60, so
// the cut falls before it. In the virgule row the comma is the 58th character and would fit, yet
// it is dropped before the ellipsis.
INSTANTIATE_TEST_SUITE_P(
    Descriptions, UntitledCaptions,
    ::testing::Values(
        CaptionCase{"ShortTextWhole", "<p>Un court texte</p>", "http://site.example/1", "Un court texte"},
        CaptionCase{"SixtyCharactersWhole", kSixty, "", kSixty},
        CaptionCase{
            "LongerCutAtAWord",
            "<p>Le gouvernement a présenté mercredi un projet de loi sur la réforme des retraites</p>", "",
            "Le gouvernement a présenté mercredi un projet de loi sur la…"},
        CaptionCase{"PunctuationBeforeTheCutDropped",
                    "Un texte qui continue encore et encore jusqu'à la virgule, puis la suite", "",
                    "Un texte qui continue encore et encore jusqu'à la virgule…"},
        CaptionCase{"BlanksAloneGiveTheLink", "  \n\t ", "http://site.example/2", "http://site.example/2"},
        CaptionCase{"MarkupGoesEntitiesDecoded", "<b>Gras</b> &amp; <i>italique</i>", "", "Gras & italique"},
        CaptionCase{"ParagraphsOnOneLine", "<p>Un</p>\n<p>Deux</p><br/>Trois", "", "Un Deux Trois"},
        CaptionCase{"AFirstWordLongerThanTheCaptionIsCut", std::string(70, 'a'), "",
                    std::string(60, 'a') + "…"},
        CaptionCase{"NoTextGivesTheLink", "<img src=\"photo.jpg\"/>", " http://site.example/1 ",
                    "http://site.example/1"},
        CaptionCase{"NothingGivesNothing", "", "", ""}),
    CaseName);

TEST(UntitledCaptions, CountCharactersNotBytes) {
    std::string accents;
    // Each é takes two bytes in UTF-8, so the 59 letters are 118 bytes: a limit counted in bytes
    // would cut them near the middle.
    for (int i = 0; i < 59; ++i) {
        accents += "é";
    }
    EXPECT_EQ(UntitledItemCaption(accents + " fin du texte", ""), accents + "…");
    EXPECT_EQ(UntitledItemCaption(accents + "à", ""), accents + "à") << "sixty characters are whole";
}

} // namespace
} // namespace tamsik
