/*
 * Checks the OPML writer at three levels: text escaping alone, documents built from nodes in
 * memory, and documents built from a subscription fixture. Most expectations compare the whole
 * output byte for byte, with WithBody supplying the fixed frame and Lines the line endings. The
 * last test instead parses the export with an XML reader and compares the texts that come back, so
 * that it depends on their meaning and not on how they were escaped.
 */
#include "exchange/core/OpmlWriter.h"

#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "exchange/core/OpmlEscaping.h"
#include "subscriptions/core/SubscriptionFile.h"
#include "support/core/Xml.h"

namespace tamsik {
namespace {

std::filesystem::path Fixture(const std::string& name) {
    return std::filesystem::path(TAMSIK_TEST_FIXTURES) / "exchange" / "core" / "fixtures" / name;
}

// The expected file, one line at a time, each ended as the export ends it.
std::string Lines(std::initializer_list<std::string_view> lines) {
    std::string text;
    for (const std::string_view line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

// Without headLines the head holds three empty elements, which is what a default OpmlHead must
// give. A caller that passes headLines replaces all three and must end each line itself, as Lines
// does.
std::string WithBody(std::initializer_list<std::string_view> outlines, std::string_view headLines = {}) {
    std::string text =
        Lines({R"(<?xml version="1.0" encoding="ISO-8859-1"?>)", R"(<opml version="1.1">)", "<head>"});
    text += headLines.empty()
                ? Lines({"<title></title>", "<ownerName></ownerName>", "<ownerEmail></ownerEmail>"})
                : std::string(headLines);
    text += Lines({"</head>", "<body>"});
    text += Lines(outlines);
    text += Lines({"</body>", "</opml>"});
    return text;
}

// Characters up to U+00FF stand as single ISO-8859-1 bytes and the others as decimal references.
// The text needs an ordinary literal because a raw one would not turn \xE9 into a byte; the
// address has no such byte and can stay raw.
const std::string kEscapedNames = std::string("<outline text=\"Caf\xE9 &#8364; \xFF &#256; &#128512;\" ") +
                                  R"(xmlUrl="http://a.example/?a=1&amp;b=&quot;2&quot;&amp;c=&lt;3>" />)";
const std::string kEscapedControls =
    std::string(R"(<outline text="tab&#9;ligne&#10;retour&#13;del&#127;c1&#133;&#159;fin" )") +
    R"(xmlUrl="http://a.example/ctl" />)";

struct FileCase {
    // Printed with a failed check to tell which row it was.
    const char* what;
    const char* fixture;
    OpmlOutlines outlines;
    std::string expected;
};

TEST(OpmlWriterFromFile, WritesEverySubscriptionOnceInDocumentOrderFlatOrInsideItsFolders) {
    const std::vector<FileCase> cases = {
        {"flat: nested folders give their subscriptions depth first, empty folders nothing",
         "export_nested_folders.xml", OpmlOutlines::Flat,
         WithBody({R"(<outline text="Un" xmlUrl="http://a.example/1" />)",
                   R"(<outline text="Deux" xmlUrl="http://a.example/2" />)",
                   R"(<outline text="Trois" xmlUrl="http://a.example/3" />)",
                   R"(<outline text="Quatre" xmlUrl="http://a.example/4" />)"})},
        {"with folders: each folder opens, holds its own, an empty one included, and closes",
         "export_nested_folders.xml", OpmlOutlines::WithFolders,
         WithBody({R"(<outline text="Un" xmlUrl="http://a.example/1" />)", R"(<outline text="Dossier" >)",
                   R"(<outline text="Deux" xmlUrl="http://a.example/2" />)",
                   R"(<outline text="Sous-dossier" >)",
                   R"(<outline text="Trois" xmlUrl="http://a.example/3" />)", "</outline>",
                   R"(<outline text="Vide" >)", "</outline>", "</outline>",
                   R"(<outline text="Quatre" xmlUrl="http://a.example/4" />)"})},
        {"an empty favoris, flat", "export_empty_favoris.xml", OpmlOutlines::Flat, WithBody({})},
        {"an empty favoris, with folders", "export_empty_favoris.xml", OpmlOutlines::WithFolders,
         WithBody({})},
        {"names and addresses escaped, in ISO-8859-1 with references for the rest",
         "export_names_to_escape.xml", OpmlOutlines::WithFolders,
         WithBody({R"(<outline text="Presse &amp; &lt;blogs> &quot;choisis&quot;" >)", kEscapedNames,
                   kEscapedControls, R"(<outline text="]]>" xmlUrl="http://a.example/]]>" />)",
                   "</outline>"})},
        {"only the folders and subscriptions the tree shows: a key missing, repeated or out of range "
         "leaves its element out",
         "export_unusable_keys.xml", OpmlOutlines::WithFolders,
         WithBody({"<outline text=\"Gard\xE9\" xmlUrl=\"http://a.example/1\" />",
                   "<outline text=\"Gard\xE9 aussi\" xmlUrl=\"http://a.example/6\" />"})},
    };
    // ASSERT_TRUE ends the whole test because the value is dereferenced next, while a wrong text
    // lets the remaining rows run.
    for (const FileCase& c : cases) {
        const std::optional<std::string> opml = BuildOpmlFromFile(Fixture(c.fixture), OpmlHead{}, c.outlines);
        ASSERT_TRUE(opml.has_value()) << c.what;
        EXPECT_EQ(*opml, c.expected) << c.what;
    }
}

// An unusable file must give no value at all, which differs from an empty favoris: that one gives
// a complete document with an empty body.
TEST(OpmlWriterFromFile, GivesNothingForASubscriptionFileThatCannotBeUsed) {
    for (const char* fixture : {"export_missing.xml", "export_not_xml.xml", "export_other_root.xml"}) {
        EXPECT_FALSE(BuildOpmlFromFile(Fixture(fixture), OpmlHead{}, OpmlOutlines::Flat).has_value())
            << fixture;
    }
}

// In element text a quote stays as it is and only the > that closes ]] is escaped. The bytes C5 B4
// are U+0174, hence &#372;, and the tab becomes a reference while \x01 and \x1F vanish.
TEST(OpmlWriter, WritesTheHeadEscapedWithControlsXmlForbidsDropped) {
    const OpmlHead head{"Veille & <outils> ]]> \"x\"", "Zo\xC3\xA9\x01\x1F Dupont\xC5\xB4",
                        "zoe@a.example\tbureau"};
    EXPECT_EQ(BuildOpml({}, head, OpmlOutlines::Flat),
              WithBody({}, Lines({R"(<title>Veille &amp; &lt;outils> ]]&gt; "x"</title>)",
                                  "<ownerName>Zo\xE9 Dupont&#372;</ownerName>",
                                  "<ownerEmail>zoe@a.example&#9;bureau</ownerEmail>"})));
}

TEST(OpmlWriter, DropsFromNamesAndAddressesTheControlsXmlForbids) {
    SubscriptionNode subscription;
    // The explicit length 5 covers a, \x01, z, \x0B and \x0C. The NUL is added as a string of its
    // own, since a plain literal would end there, and the last six bytes are U+FFFE and U+FFFF.
    // Only "az" remains.
    subscription.name = std::string("a\x01z\x0B\x0C", 5) + std::string(1, '\0') + "\xEF\xBF\xBE\xEF\xBF\xBF";
    // Only the escape character itself goes; the "[0m" after it is ordinary text and stays in the
    // address.
    subscription.settings.url = "http://a.example/\x1B[0m";
    SubscriptionNode folder;
    folder.kind = SubscriptionNodeKind::Folder;
    // The literal is split because D is a hexadecimal digit and would otherwise be read as part of
    // the \x07 escape.
    folder.name = "\x07"
                  "Dossier";
    folder.children = {subscription};
    EXPECT_EQ(BuildOpml({folder}, OpmlHead{}, OpmlOutlines::WithFolders),
              WithBody({R"(<outline text="Dossier" >)",
                        R"(<outline text="az" xmlUrl="http://a.example/[0m" />)", "</outline>"}));
}

struct EscapeCase {
    const char* what;
    std::string utf8;
    std::string elementText;
    std::string attributeValue;
};

// Runs each text through both escaping functions. Their results differ in two rows: element text
// escapes the > of ]]> but not the double quote, and an attribute value does the reverse.
TEST(OpmlEscaping, EncodesInIso88591WithReferencesForWhatItCannotHoldOrWhatReadersWouldAlter) {
    // U+00FF is the last character written as one byte, and U+0100 the first written as a
    // reference, &#256;. Line breaks and tabs are references because an XML reader turns literal
    // ones in attributes into spaces. In the ill-formed row, \xC3 lacks its second byte, so it
    // gives one &#65533; and the b after it is kept; \xFF gives another.
    const std::vector<EscapeCase> cases = {
        {"plain ASCII", "Flux 2.0", "Flux 2.0", "Flux 2.0"},
        {"ampersand", "a&b", "a&amp;b", "a&amp;b"},
        {"less-than", "a<b", "a&lt;b", "a&lt;b"},
        {"greater-than alone", "a>b", "a>b", "a>b"},
        {"greater-than closing ]]", "a]]>b", "a]]&gt;b", "a]]>b"},
        {"double quote", "a\"b", "a\"b", "a&quot;b"},
        {"apostrophe", "l'a", "l'a", "l'a"},
        {"Latin-1 letters as single bytes", "\xC3\xA9\xC3\xA0\xC3\xBF", "\xE9\xE0\xFF", "\xE9\xE0\xFF"},
        {"no-break space as a single byte", "\xC2\xA0", "\xA0", "\xA0"},
        {"euro sign", "\xE2\x82\xAC", "&#8364;", "&#8364;"},
        {"first character past Latin-1", "\xC4\x80", "&#256;", "&#256;"},
        {"outside the basic plane", "\xF0\x9F\x98\x80", "&#128512;", "&#128512;"},
        {"tab, line feed, carriage return", "\t\n\r", "&#9;&#10;&#13;", "&#9;&#10;&#13;"},
        {"DEL and C1 controls", "\x7F\xC2\x80\xC2\x85\xC2\x9F", "&#127;&#128;&#133;&#159;",
         "&#127;&#128;&#133;&#159;"},
        {"C0 controls XML forbids", std::string("a\x01\x08\x0B\x0C\x0E\x1F", 7) + std::string(1, '\0') + "b",
         "ab", "ab"},
        {"non-characters U+FFFE and U+FFFF",
         "a\xEF\xBF\xBE\xEF\xBF\xBF"
         "b",
         "ab", "ab"},
        {"the replacement character itself", "\xEF\xBF\xBD", "&#65533;", "&#65533;"},
        {"ill-formed UTF-8",
         "a\xC3"
         "b\xFF",
         "a&#65533;b&#65533;", "a&#65533;b&#65533;"},
        {"empty text", "", "", ""},
    };
    for (const EscapeCase& c : cases) {
        EXPECT_EQ(OpmlElementText(c.utf8), c.elementText) << c.what;
        EXPECT_EQ(OpmlAttributeValue(c.utf8), c.attributeValue) << c.what;
    }
}

// What a reader of the exported file gets back: the head texts and the outlines' attributes.
struct ReadBack {
    std::vector<std::string> head;
    std::vector<std::string> outlines;
};

// Appends the outlines depth first, a folder before its contents, so the list shows order but not
// depth. An outline without xmlUrl counts as a folder, and the line breaks between elements are
// passed over because they are not outline elements. The parent must not be null.
void ReadOutlines(xmlNode* parent, std::vector<std::string>& outlines) {
    for (xmlNode* child = parent->children; child != nullptr; child = child->next) {
        if (IsElement(child, "outline")) {
            outlines.push_back(Attribute(child, "text").value_or("<no text>") + " | " +
                               Attribute(child, "xmlUrl").value_or("<folder>"));
            ReadOutlines(child, outlines);
        }
    }
}

// An absent element gives "<missing>", so it cannot be taken for one that is present but empty.
std::string ElementText(xmlNode* parent, std::string_view name) {
    xmlNode* element = ChildElement(parent, name);
    if (element == nullptr) {
        return "<missing>";
    }
    // libxml2 hands over an allocated string that the caller must free. The XmlCharPtr holds it
    // until the returned std::string has copied the text.
    const XmlCharPtr text(xmlNodeGetContent(element));
    return text ? reinterpret_cast<const char*>(text.get()) : "";
}

TEST(OpmlWriter, WritesAFileAnXmlReaderReadsBackToTheSameTexts) {
    // The owner name holds a tab and a \r\n pair. Written literally, the pair would come back as a
    // single \n, so the comparison below holds only if the carriage return was written as a
    // reference.
    const OpmlHead head{"Caf\xC3\xA9 & \xE2\x82\xAC <1> \"]]>\"", "L\xC3\xA9on\tN\xC5\x8D\r\nbis",
                        "a@b.example"};
    const std::optional<std::string> opml =
        BuildOpmlFromFile(Fixture("export_names_to_escape.xml"), head, OpmlOutlines::WithFolders);
    ASSERT_TRUE(opml.has_value());

    // The document must outlive root and the nodes reached from it, which point into its tree.
    const XmlDocPtr doc = ParseXml(*opml);
    xmlNode* root = RootElement(doc.get(), "opml");
    ASSERT_NE(root, nullptr);
    ReadBack read;
    for (const char* name : {"title", "ownerName", "ownerEmail"}) {
        read.head.push_back(ElementText(ChildElement(root, "head"), name));
    }
    ReadOutlines(ChildElement(root, "body"), read.outlines);

    // The head must come back exactly as given, since it holds no character that the writer drops.
    EXPECT_EQ(read.head, (std::vector<std::string>{head.title, head.ownerName, head.ownerEmail}));
    EXPECT_EQ(read.outlines, (std::vector<std::string>{
                                 "Presse & <blogs> \"choisis\" | <folder>",
                                 "Caf\xC3\xA9 \xE2\x82\xAC \xC3\xBF \xC4\x80 \xF0\x9F\x98\x80 | "
                                 "http://a.example/?a=1&b=\"2\"&c=<3>",
                                 "tab\tligne\nretour\rdel\x7F"
                                 "c1\xC2\x85\xC2\x9F"
                                 "fin | http://a.example/ctl",
                                 "]]> | http://a.example/]]>",
                             }));
}

} // namespace
} // namespace tamsik
