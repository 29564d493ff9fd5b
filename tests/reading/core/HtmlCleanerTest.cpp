/*
 * Runs feed markup and addresses through two functions and compares the whole text that comes
 * back. CleanHtml takes a fragment and the address it came from and returns the markup that may be
 * shown; its cases are split into three sets that share one table test. SafeAddress takes a single
 * address with its intended use and returns it in absolute form, or an empty string. Two further
 * tests leave the tables and build nested tags in code, one at a depth that must survive whole and
 * one far past the parser's limit.
 */
#include "reading/core/HtmlCleaner.h"

#include <string>

#include <gtest/gtest.h>

namespace tamsik {
namespace {

// The expected addresses of the relative cases are worked out from this one, so a change to its
// host, directory or page name breaks them.
constexpr const char* kBase = "http://ex.example/dir/page.html";

struct CleanCase {
    // Free text with blanks and commas, which gtest does not accept in a test name. No name
    // generator is passed for these tables, so gtest numbers the cases and this text appears
    // through PrintTo.
    const char* name;
    std::string html;
    std::string baseUrl;
    // Compared byte for byte: a change in attribute order, spacing or the way an empty tag is
    // closed fails the case even where a browser would show the same page.
    std::string cleaned;
};

// gtest finds this overload through the namespace of the row type; without it a failure would dump
// the row in a generic form instead of its name.
void PrintTo(const CleanCase& row, std::ostream* out) {
    *out << row.name;
}

class CleanHtmlTable : public ::testing::TestWithParam<CleanCase> {};

TEST_P(CleanHtmlTable, KeepsOnlyHarmlessMarkup) {
    EXPECT_EQ(CleanHtml(GetParam().html, GetParam().baseUrl), GetParam().cleaned);
}

// Unwanted markup meets one of three ends. Elements such as script, style, iframe and svg go with
// all they hold; a form goes but its paragraph stays, though the text inside its button, textarea
// and select is lost; a link with a refused address leaves its text. Addresses must be judged
// after decoding: " JaVa&#9;Script&#58;alert(1)" names its scheme only once the entities are read,
// the blank and tab dropped and the case ignored. In the table case the same check strips border,
// width and title, while align="left" stays.
INSTANTIATE_TEST_SUITE_P(
    Dangerous, CleanHtmlTable,
    ::testing::Values(
        CleanCase{"script goes with its content", "<p>a</p><script>alert(1)</script>b", kBase, "<p>a</p>b"},
        CleanCase{"style element goes with its content", "<style>p{color:red}</style>b", kBase, "b"},
        CleanCase{"style attribute that loads an address goes",
                  "<div style=\"background:url(http://ex.example/pixel.gif)\">t</div>", kBase,
                  "<div>t</div>"},
        CleanCase{"style attribute with expression goes",
                  "<span style=\"width:expression(alert(1))\">t</span>", kBase, "<span>t</span>"},
        CleanCase{"event handler goes", "<img src=\"http://ex.example/a.png\" onerror=\"alert(1)\">", kBase,
                  "<img src=\"http://ex.example/a.png\" />"},
        CleanCase{"event handler in capitals goes", "<b ONCLICK=\"alert(1)\" onMouseOver=\"alert(2)\">t</b>",
                  kBase, "<b>t</b>"},
        CleanCase{"javascript link becomes plain text", "<a href=\"javascript:alert(1)\">clic</a>", kBase,
                  "clic"},
        CleanCase{"javascript link hidden by case, blanks, a tab and an entity is still caught",
                  "<a href=\" JaVa&#9;Script&#58;alert(1)\">clic</a>", kBase, "clic"},
        CleanCase{"vbscript link becomes plain text", "<a href=\"vbscript:msgbox(1)\">vb</a>", kBase, "vb"},
        CleanCase{
            "a script address in an attribute that is no address goes",
            "<table border=\"\x1A vbscript:x\" width=\"java&#9;script:y\"><tr><td title=\" JavaScript:z\" "
            "align=\"left\">c</td></tr></table>",
            kBase, "<table><tr><td align=\"left\">c</td></tr></table>"},
        CleanCase{"data link becomes plain text",
                  "<a href=\"data:text/html,&lt;script&gt;alert(1)&lt;/script&gt;\">d</a>", kBase, "d"},
        CleanCase{"javascript image goes", "<img src=\"javascript:alert(1)\" alt=\"x\">t", kBase, "t"},
        CleanCase{"data image that is html goes", "<img src=\"data:text/html,x\">t", kBase, "t"},
        CleanCase{"data image that is svg goes", "<img src=\"data:image/svg+xml,&lt;svg/&gt;\">t", kBase,
                  "t"},
        CleanCase{"local file image goes", "<img src=\"file:///etc/passwd\">t", kBase, "t"},
        CleanCase{"iframe goes with its content", "<iframe src=\"http://ex.example/\">repli</iframe>t", kBase,
                  "t"},
        CleanCase{"frameset goes", "<frameset><frame src=\"http://ex.example/\"></frameset>t", kBase, "t"},
        CleanCase{"object, embed and applet go",
                  "<object data=\"http://ex.example/x.swf\"><param name=\"a\" value=\"b\"></object>"
                  "<embed src=\"http://ex.example/x.swf\"><applet code=\"X.class\">j</applet>t",
                  kBase, "t"},
        CleanCase{"form loses its tag and controls and keeps its text",
                  "<form action=\"http://ex.example/vol\"><p>Nom</p><input name=\"n\"><button>Ok</button>"
                  "<textarea>mot</textarea><select><option>o</option></select></form>",
                  kBase, "<p>Nom</p>"},
        CleanCase{"embed goes and what follows it stays, as browsers read it",
                  "<embed src=\"http://ex.example/x.swf\"><p>suite</p>", kBase, "<p>suite</p>"},
        CleanCase{"meta, base and link go",
                  "<meta http-equiv=\"refresh\" content=\"0;url=http://ex.example/\"><base href=\"file:///\">"
                  "<link rel=\"stylesheet\" href=\"http://ex.example/s.css\">t",
                  kBase, "t"},
        CleanCase{"svg goes with the script inside it",
                  "<svg onload=\"alert(1)\"><script>alert(2)</script></svg>t", kBase, "t"},
        CleanCase{"conditional comment goes with the script inside it",
                  "a<!--[if IE]><script>alert(1)</script><![endif]-->b", kBase, "ab"},
        CleanCase{"id and class go so that the page's own hooks stay its own",
                  "<span id=\"content\" class=\"x\">t</span>", kBase, "<span>t</span>"},
        CleanCase{"meta charset in the fragment does not change how it is read",
                  "<meta charset=\"iso-8859-1\">caf\xC3\xA9", kBase, "caf\xC3\xA9"},
        CleanCase{"a closing body lets nothing escape",
                  "<p>x</p></body></html><script>alert(1)</script><b>y</b>", kBase, "<p>x</p><b>y</b>"}));

// These cases guard against cleaning too much. The output is written afresh from what was parsed,
// so <br> comes back as <br /> and an entity is decoded and then escaped once: "&lt;" must not
// turn into "&amp;lt;". An attribute outside the kept ones, such as srcset, goes without taking
// its image along, and an unknown element is unwrapped, not dropped with its content as a script
// is.
INSTANTIATE_TEST_SUITE_P(
    Harmless, CleanHtmlTable,
    ::testing::Values(
        CleanCase{"text formatting stays",
                  "<p>a <b>b</b> <i>c</i> <em>d</em> <strong>e</strong> <u>f</u></p>", kBase,
                  "<p>a <b>b</b> <i>c</i> <em>d</em> <strong>e</strong> <u>f</u></p>"},
        CleanCase{"lists stay",
                  "<ul><li>x</li></ul><ol start=\"3\"><li>y</li></ol><dl><dt>t</dt><dd>d</dd></dl>", kBase,
                  "<ul><li>x</li></ul><ol start=\"3\"><li>y</li></ol><dl><dt>t</dt><dd>d</dd></dl>"},
        CleanCase{"tables stay",
                  "<table border=\"1\"><tr><th>h</th><td colspan=\"2\" align=\"right\">c</td></tr></table>",
                  kBase,
                  "<table border=\"1\"><tr><th>h</th><td colspan=\"2\" align=\"right\">c</td></tr></table>"},
        CleanCase{"headings, quotes, code and rules stay",
                  "<h2>t</h2><blockquote>q</blockquote><pre>p</pre><code>c</code>a<br>b<hr>", kBase,
                  "<h2>t</h2><blockquote>q</blockquote><pre>p</pre><code>c</code>a<br />b<hr />"},
        CleanCase{"image keeps its source, text and size",
                  "<img src=\"http://ex.example/a.png\" alt=\"A\" width=\"10\" height=\"20\" title=\"T\" "
                  "srcset=\"b.png 2x\">",
                  kBase,
                  "<img src=\"http://ex.example/a.png\" alt=\"A\" width=\"10\" height=\"20\" title=\"T\" />"},
        CleanCase{"data image stays", "<img src=\"data:image/png;base64,iVBORw0KGgo=\">", kBase,
                  "<img src=\"data:image/png;base64,iVBORw0KGgo=\" />"},
        CleanCase{"absolute link stays", "<a href=\"https://autre.example/x?a=1&amp;b=2\" title=\"t\">x</a>",
                  kBase, "<a href=\"https://autre.example/x?a=1&amp;b=2\" title=\"t\">x</a>"},
        CleanCase{"mail link stays", "<a href=\"mailto:ana@ex.example\">Ana</a>", kBase,
                  "<a href=\"mailto:ana@ex.example\">Ana</a>"},
        CleanCase{"unknown element loses its tag and keeps its text",
                  "<blink>t</blink> <custom-tag>u</custom-tag>", kBase, "t u"},
        CleanCase{"text is escaped again", "a &lt; b &amp; c &gt; d", kBase, "a &lt; b &amp; c &gt; d"},
        CleanCase{"attribute values are escaped again",
                  "<img src=\"http://ex.example/a.png\" alt=\"&quot;q&quot; &lt;\">", kBase,
                  "<img src=\"http://ex.example/a.png\" alt=\"&quot;q&quot; &lt;\" />"},
        CleanCase{"text without markup is not wrapped in a paragraph", "juste du texte", kBase,
                  "juste du texte"},
        CleanCase{"empty description stays empty", "", kBase, ""}));

// From /dir/page.html, "img/a.png" replaces the page name and gives /dir/img/a.png, while
// "../autre.html" also climbs out of dir and gives /autre.html. The accent is two UTF-8 bytes, C3
// and A9, and each is encoded by itself as %C3%A9. The last case shows that the joined address has
// to be judged too: "../../.ssh/id_rsa" names no scheme of its own and becomes a local file only
// through its base.
INSTANTIATE_TEST_SUITE_P(
    Relative, CleanHtmlTable,
    ::testing::Values(
        CleanCase{"relative link resolves against the base", "<a href=\"../autre.html\">x</a>", kBase,
                  "<a href=\"http://ex.example/autre.html\">x</a>"},
        CleanCase{"relative image resolves against the base", "<img src=\"img/a.png\">", kBase,
                  "<img src=\"http://ex.example/dir/img/a.png\" />"},
        CleanCase{"root-relative link resolves against the base host", "<a href=\"/x\">x</a>", kBase,
                  "<a href=\"http://ex.example/x\">x</a>"},
        CleanCase{"scheme-relative image takes the base scheme", "<img src=\"//cdn.example/a.png\">",
                  "https://ex.example/", "<img src=\"https://cdn.example/a.png\" />"},
        CleanCase{"blank and accent in a relative address are percent-encoded",
                  "<img src=\"mon caf\xC3\xA9.png\">", kBase,
                  "<img src=\"http://ex.example/dir/mon%20caf%C3%A9.png\" />"},
        CleanCase{"relative image without a base goes", "<img src=\"a.png\">t", "", "t"},
        CleanCase{"relative link without a base becomes plain text", "<a href=\"a.html\">t</a>", "", "t"},
        CleanCase{"relative image against a local file base goes", "<img src=\"../../.ssh/id_rsa\">t",
                  "file:///home/ana/feed.xml", "t"}));

struct AddressCase {
    const char* name;
    std::string address;
    std::string baseUrl;
    // Decides the fate of a data image: the same PNG address is returned for Image and gives
    // nothing for Link.
    AddressUse use;
    // Empty both for a refused address and for an empty one, so the result alone does not tell the
    // two apart.
    std::string safe;
};

void PrintTo(const AddressCase& row, std::ostream* out) {
    *out << row.name;
}

class SafeAddressTable : public ::testing::TestWithParam<AddressCase> {};

TEST_P(SafeAddressTable, GivesTheAbsoluteAddressOrNothing) {
    EXPECT_EQ(SafeAddress(GetParam().address, GetParam().baseUrl, GetParam().use), GetParam().safe);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, SafeAddressTable,
    ::testing::Values(
        AddressCase{"absolute web address is kept as written", "http://ex.example/a b", kBase,
                    AddressUse::Link, "http://ex.example/a b"},
        AddressCase{"blanks and line breaks around an address go", " \n http://ex.example/\t", "",
                    AddressUse::Link, "http://ex.example/"},
        AddressCase{"empty address stays empty", "", kBase, AddressUse::Link, ""},
        AddressCase{"javascript address gives nothing", "javascript:alert(1)", kBase, AddressUse::Link, ""},
        AddressCase{"local file gives nothing", "file:///etc/passwd", kBase, AddressUse::Image, ""},
        AddressCase{"drive letter gives nothing", "C:\\Windows\\win.ini", kBase, AddressUse::Image, ""},
        AddressCase{"data image is no link", "data:image/png;base64,AA==", kBase, AddressUse::Link, ""},
        AddressCase{"data image is an image", "data:image/png;base64,AA==", kBase, AddressUse::Image,
                    "data:image/png;base64,AA=="},
        AddressCase{"fragment resolves against the base", "#suite", kBase, AddressUse::Link,
                    "http://ex.example/dir/page.html#suite"},
        AddressCase{"relative address against a javascript base gives nothing", "x", "javascript:alert(1)//",
                    AddressUse::Link, ""}));

// Wraps the text in the given number of spans, each of them closed: a depth of 2 around "a" gives
// <span><span>a</span></span>, and a depth of 0 gives the text alone.
std::string Nested(int depth, const std::string& text) {
    std::string html;
    for (int i = 0; i < depth; ++i) {
        html += "<span>";
    }
    html += text;
    for (int i = 0; i < depth; ++i) {
        html += "</span>";
    }
    return html;
}

// The same string is both input and expected output, so at 200 levels no tag may be lost, added or
// rewritten.
TEST(CleanHtml, KeepsDeeplyNestedMarkupWhole) {
    EXPECT_EQ(CleanHtml(Nested(200, "fond"), kBase), Nested(200, "fond"));
}

// A broken generator in the wild opened a hundred thousand tags without closing one. libxml2 stops
// reading at its depth limit; what comes back is still balanced markup and nothing else.
TEST(CleanHtml, GivesBalancedMarkupForRunawayNesting) {
    // No span is ever closed, which puts the text at the deepest level, 100000 tags down.
    std::string html;
    for (int i = 0; i < 100000; ++i) {
        html += "<span>";
    }
    html += "fond";
    const std::string cleaned = CleanHtml(html, kBase);
    std::size_t opened = 0;
    // Closing tags are not counted, because the slash in "</span>" keeps it from matching.
    // Stepping on by one character is enough, as "<span>" cannot overlap itself.
    for (std::size_t at = cleaned.find("<span>"); at != std::string::npos;
         at = cleaned.find("<span>", at + 1)) {
        ++opened;
    }
    // Without this check an empty result would pass: zero spans counted would make the expected
    // text empty as well.
    ASSERT_GT(opened, 0U);
    std::string expected;
    for (std::size_t i = 0; i < opened; ++i) {
        expected += "<span>";
    }
    // The text lies below the depth at which reading stops, so it may be gone. Both outcomes are
    // accepted, but if it is there it must stand inside the innermost span.
    const std::size_t text = cleaned.find("fond");
    if (text != std::string::npos) {
        expected += "fond";
    }
    for (std::size_t i = 0; i < opened; ++i) {
        expected += "</span>";
    }
    // The count of opening tags comes from the output itself, so the test does not depend on the
    // exact depth limit. With two spans and no text the only accepted result is
    // <span><span></span></span>; a missing closing tag or any stray markup fails.
    EXPECT_EQ(cleaned, expected);
}

} // namespace
} // namespace tamsik
