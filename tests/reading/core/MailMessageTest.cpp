/*
 * Checks, down to the byte, how a feed item becomes a plain-text mail: HTML is turned into text,
 * an item into a mail body, and a message into headers and body with CRLF line ends. The table
 * tests pair an input with its exact expected output. The ComposeMail tests read the result back
 * through helpers that build on each other: Headers unfolds the header section, Value picks one
 * header out of it, and Decoded turns encoded words back into what a reader displays. Tests that
 * compare a printed time set the time zone first, because the same instant prints differently from
 * zone to zone.
 */
#include "reading/core/MailMessage.h"

#include <chrono>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "subscriptions/core/FeedDocument.h"
#include "support/core/Base64.h"
#include "support/core/HtmlText.h"
#include "support/core/ScopedTimeZone.h"

namespace tamsik {
namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

// ---- the description as text ----

struct TextCase {
    const char* name;
    std::string html;
    std::string text;
};

// GoogleTest finds PrintTo by argument-dependent lookup, so it must stay in the namespace of
// TextCase. With it a failing row is reported by its name.
void PrintTo(const TextCase& row, std::ostream* out) {
    *out << row.name;
}

// The empty class gives the parameterised tests a suite name of their own; TEST_P reads a row
// through GetParam and the instantiation supplies the rows.
class HtmlToTextTable : public ::testing::TestWithParam<TextCase> {};

TEST_P(HtmlToTextTable, KeepsTheTextAndTheLayoutTheMarkupMeant) {
    EXPECT_EQ(HtmlToText(GetParam().html), GetParam().text);
}

// Breaks asked for by neighbouring blocks merge instead of adding up: a paragraph, three br
// elements and another paragraph leave a single empty line. Preformatted text keeps its blanks,
// even the two at the very start, though a tab still becomes one blank. A non-breaking space does
// not count as a blank to collapse and stays U+00A0.
INSTANTIATE_TEST_SUITE_P(
    Descriptions, HtmlToTextTable,
    ::testing::Values(
        TextCase{"plain text stays as it is", "Juste du texte", "Juste du texte"},
        TextCase{"nothing gives nothing", "", ""},
        TextCase{"entities are decoded", "L&#39;&eacute;t&eacute; &amp; <b>l&rsquo;hiver</b> &lt;b&gt;",
                 "L'été & l’hiver <b>"},
        TextCase{"a non-breaking space stays one", "10&nbsp;€", "10\u00A0€"},
        TextCase{"blanks and line breaks of the source become one blank",
                 "  Un\n  texte\t sur\r\n deux lignes  ", "Un texte sur deux lignes"},
        TextCase{"paragraphs are set apart by an empty line", "<p>Un</p><p>Deux</p>trois",
                 "Un\n\nDeux\n\ntrois"},
        TextCase{"a line break starts a new line, two leave an empty one", "a<br>b<br/><br>c", "a\nb\n\nc"},
        TextCase{"never more than one empty line in a row", "<p>a</p><br><br><br><p>b</p>", "a\n\nb"},
        TextCase{"no line break at either end", "<br><p> a </p><br>", "a"},
        TextCase{"divisions start a line of their own", "<div>a</div><div>b</div>", "a\nb"},
        TextCase{"headings are set apart", "<h1>Titre</h1>Texte", "Titre\n\nTexte"},
        TextCase{"scripts, styles and forms' controls go with their content",
                 "<script>alert(1)</script><style>p{}</style>Texte<select><option>x</option></select>"
                 "<textarea>y</textarea>",
                 "Texte"},
        TextCase{"pictures go and links keep their text",
                 "Voir <a href=\"http://ex.example/\">le site</a><img src=\"x.png\" alt=\"image\">.",
                 "Voir le site."},
        TextCase{"list items start with a dash",
                 "<p>Liste :</p><ul><li>un</li><li> deux </li></ul><p>Fin</p>",
                 "Liste :\n\n- un\n- deux\n\nFin"},
        TextCase{"ordered items are numbered from the list's start",
                 "<ol start=\"3\"><li>trois</li><li>quatre</li></ol><ol><li>un</li></ol>",
                 "3. trois\n4. quatre\n\n1. un"},
        TextCase{"a list inside an item follows it", "<ul><li>a<ul><li>b</li></ul></li><li>c</li></ul>",
                 "- a\n- b\n- c"},
        TextCase{"table rows go on lines, cells apart",
                 "<table><tr><td>a</td><td>b</td></tr><tr><th>c</th><td>d</td></tr></table>x",
                 "a b\nc d\n\nx"},
        TextCase{"preformatted text keeps its spacing", "<pre>  x = 1\n\ty = 2</pre>après",
                 "  x = 1\n y = 2\n\naprès"},
        TextCase{"markup that is not closed still reads", "<p>un<p>deux <b>gras", "un\n\ndeux gras"}));

TEST(HtmlToText, DeeplyNestedMarkupKeepsItsText) {
    std::string html = "début ";
    // None of the 200 elements is closed, so the conversion has to cope with open markup as well
    // as depth. The blank after the first word falls away at the line end, and the 100 nested
    // divisions start one new line between them.
    for (int i = 0; i < 100; ++i) {
        html += "<div><span>";
    }
    html += "fond";
    EXPECT_EQ(HtmlToText(html), "début\nfond");
}

// ---- the text of an item ----

constexpr const char* kFeed = R"(<?xml version="1.0" encoding="UTF-8"?>
<rss version="2.0"><channel><title>Le Café</title><link>http://cafe.example/</link><description>N</description>
<item><title>Prix &amp; café</title><link>http://cafe.example/prix.html</link>
<description>&lt;p&gt;Le &lt;em&gt;café&lt;/em&gt; monte.&lt;/p&gt;&lt;p&gt;Encore&amp;nbsp;!&lt;/p&gt;</description>
<author>ana@cafe.example (Ana)</author><pubDate>Sat, 07 Sep 2002 10:00:00 GMT</pubDate>
<source url="http://autre.example/rss">Autre radio</source></item>
<item><title>Sans auteur</title><link>http://cafe.example/2</link><description>Texte</description>
<pubDate>Sat, 07 Sep 2002 10:00:00 GMT</pubDate></item>
<item><title>Sans date</title><link>http://cafe.example/3</link><description>Texte</description>
<author>Ana</author></item>
<item><title>Date illisible</title><link>http://cafe.example/4</link><description>Texte</description>
<author>Ana</author><pubDate>demain</pubDate></item>
<item><title>Minuit</title><link>http://cafe.example/5</link><author>Ana</author>
<pubDate>Sat, 07 Sep 2002 00:00:00 GMT</pubDate></item>
</channel></rss>
)";

TEST(ItemMailText, HoldsTheTitleTheDescriptionAsTextTheSourceTheAuthorLineAndTheLink) {
    // The author line prints the date on the local clock; in UTC the feed's 10:00:00 GMT comes out
    // unchanged and 00:00:00 GMT counts as midnight.
    const test::ScopedTimeZone utc("UTC");
    FeedDocument feed;
    ASSERT_EQ(feed.loadBytes(kFeed), FeedLoad::Loaded);

    // Each row is the item's position in kFeed and its whole text. A date without an author writes
    // no author line (row 1), a missing or unreadable date leaves the author alone (rows 2 and 3),
    // and midnight drops the time (row 4). The non-breaking space of row 0 is escaped twice in the
    // feed: reading the XML leaves an HTML entity, and the conversion to text then makes it
    // U+00A0.
    const std::pair<int, std::string> rows[] = {
        {0, "Prix & café\r\n\r\nLe café monte.\r\n\r\nEncore\u00A0!\r\n\r\n"
            "[Source : Autre radio (http://autre.example/rss)]\r\n"
            "Par ana@cafe.example (Ana) le 07/09/2002 10:00:00\r\n"
            "Pour l'article en entier : http://cafe.example/prix.html\r\n"},
        {1, "Sans auteur\r\n\r\nTexte\r\n\r\nPour l'article en entier : http://cafe.example/2\r\n"},
        {2, "Sans date\r\n\r\nTexte\r\n\r\nPar Ana\r\nPour l'article en entier : http://cafe.example/3\r\n"},
        {3, "Date illisible\r\n\r\nTexte\r\n\r\nPar Ana\r\nPour l'article en entier : "
            "http://cafe.example/4\r\n"},
        {4, "Minuit\r\n\r\nPar Ana le 07/09/2002\r\nPour l'article en entier : http://cafe.example/5\r\n"},
    };
    for (const auto& [index, text] : rows) {
        EXPECT_EQ(ItemMailText(feed, index), text) << "item " << index;
    }
}

// ---- the message ----

// The header section as (name, value) pairs, continuation lines unfolded as a reader unfolds
// them: the line break goes, the blank after it stays.
std::vector<std::pair<std::string, std::string>> Headers(const std::string& mail) {
    std::vector<std::pair<std::string, std::string>> headers;
    // The two extra characters keep the CRLF that ends the last header, so the search for a line
    // end in the loop succeeds for each line. The mail must hold an empty line after its headers.
    const std::string section = mail.substr(0, mail.find("\r\n\r\n") + 2);
    std::size_t start = 0;
    while (start < section.size()) {
        const std::size_t end = section.find("\r\n", start);
        const std::string line = section.substr(start, end - start);
        if (line.starts_with(' ') || line.starts_with('\t')) {
            // A continuation needs a header before it in the list, so the section must not start
            // with a blank or a tab.
            headers.back().second += line;
        } else {
            // The value keeps the blank after the colon, which is why expected values start with a
            // space. A line without a colon would appear whole as a name, since find gives npos
            // and npos + 1 wraps to 0, and so would show up in a comparison of header names.
            const std::size_t colon = line.find(':');
            headers.emplace_back(line.substr(0, colon), line.substr(colon + 1));
        }
        start = end + 2;
    }
    return headers;
}

// Takes the first header of that exact name, case included. The marker for an absent header cannot
// be confused with an empty value.
std::string Value(const std::string& mail, const std::string& name) {
    for (const auto& [header, value] : Headers(mail)) {
        if (header == name) {
            return value;
        }
    }
    return "<missing>";
}

// An unstructured value or phrase as a reader shows it: encoded words decoded, the blanks
// between two encoded words dropped.
std::string Decoded(const std::string& value) {
    std::string out;
    bool previousEncoded = false;
    std::size_t start = value.starts_with(' ') ? 1 : 0;
    // The comparison is <= so that a value ending in a blank still yields its last, empty word and
    // the blank reappears in the result. After the last word start is size + 1 and the loop ends.
    while (start <= value.size()) {
        std::size_t end = value.find(' ', start);
        if (end == std::string::npos) {
            end = value.size();
        }
        const std::string word = value.substr(start, end - start);
        const bool encoded = word.starts_with("=?UTF-8?B?") && word.ends_with("?=");
        // A blank goes back in front of a word unless it is the first or both it and the word
        // before are encoded. Without the second exception a folded accented subject would show
        // gaps that were not typed.
        if (start > (value.starts_with(' ') ? 1U : 0U) && !(encoded && previousEncoded)) {
            out += ' ';
        }
        if (encoded) {
            // 10 is the length of the opening mark and 12 adds the two closing characters: the 20
            // characters of =?UTF-8?B?w4l0w6k=?= leave the 8 of w4l0w6k=, which decode to the
            // bytes of Été.
            const std::vector<std::uint8_t> bytes = DecodeBase64(word.substr(10, word.size() - 12));
            out.append(bytes.begin(), bytes.end());
        } else {
            out += word;
        }
        previousEncoded = encoded;
        start = end + 1;
    }
    return out;
}

// The instant is given in UTC, so the expected local time follows from the zone a test sets:
// 16:45:15 in Paris, 10:45:15 in New York.
const sys_seconds kWinter = sys_days{2026y / December / 18} + 15h + 45min + 15s;

// The sender and the recipient's address are fixed, so a test passes just the fields it is about.
MailMessage Message(std::string toName, std::string subject, std::string text = "Texte\n") {
    return MailMessage{{"Tamsik", "moi@example.org"},
                       {std::move(toName), "lea@example.org"},
                       std::move(subject),
                       std::move(text)};
}

TEST(ComposeMail, WritesTheHeadersAnEmptyLineAndTheTextWithCrLf) {
    const test::ScopedTimeZone paris("Europe/Paris");
    // An empty recipient name gives the bare address, while the sender's name puts its address in
    // angle brackets. The text has no line end of its own and gets a closing CRLF.
    const MailMessage message{
        {"Tamsik", "moi@example.org"}, {"", "lea@example.org"}, "Bonjour", "Ligne 1\nLigne 2"};
    EXPECT_EQ(ComposeMail(message, kWinter, "<id1@example.org>"),
              "From: Tamsik <moi@example.org>\r\n"
              "To: lea@example.org\r\n"
              "Subject: Bonjour\r\n"
              "Date: Fri, 18 Dec 2026 16:45:15 +0100\r\n"
              "Message-ID: <id1@example.org>\r\n"
              "MIME-Version: 1.0\r\n"
              "Content-Type: text/plain; charset=UTF-8\r\n"
              "Content-Transfer-Encoding: 8bit\r\n"
              "\r\n"
              "Ligne 1\r\nLigne 2\r\n");
}

TEST(ComposeMail, DatesCarryTheLocalOffsetInForceAtThatDate) {
    // The offset must come from the date being written: Paris is at +0200 in July but at +0100 for
    // kWinter. Kolkata covers an offset with minutes, the last row covers one second before the
    // year changes, and the first shows that the day has no leading zero.
    const std::tuple<const char*, sys_seconds, std::string> rows[] = {
        {"Europe/Paris", sys_days{2026y / July / 1} + 8h + 5min, " Wed, 1 Jul 2026 10:05:00 +0200"},
        {"America/New_York", kWinter, " Fri, 18 Dec 2026 10:45:15 -0500"},
        {"Asia/Kolkata", kWinter, " Fri, 18 Dec 2026 21:15:15 +0530"},
        {"UTC", sys_days{2027y / January / 1} - 1s, " Thu, 31 Dec 2026 23:59:59 +0000"},
    };
    for (const auto& [zone, date, expected] : rows) {
        const test::ScopedTimeZone scoped(zone);
        EXPECT_EQ(Value(ComposeMail(Message("", "s"), date, "<i@x>"), "Date"), expected) << zone;
    }
}

struct WordsCase {
    const char* name;
    std::string displayName;
    std::string subject;
    std::string to;           // the To value as written
    std::string subjectValue; // the Subject value as written, empty: only checked decoded
};

void PrintTo(const WordsCase& row, std::ostream* out) {
    *out << row.name;
}

class HeaderWords : public ::testing::TestWithParam<WordsCase> {};

TEST_P(HeaderWords, AreWrittenSoThatAReaderShowsThemAsTyped) {
    const std::string mail =
        ComposeMail(Message(GetParam().displayName, GetParam().subject), kWinter, "<i@x>");
    EXPECT_EQ(Value(mail, "To"), GetParam().to);
    if (!GetParam().subjectValue.empty()) {
        EXPECT_EQ(Value(mail, "Subject"), GetParam().subjectValue);
    }
    // This holds for rows with an empty subjectValue too: however the subject was encoded and
    // folded, reading it back must give what was typed.
    EXPECT_EQ(Decoded(Value(mail, "Subject")), GetParam().subject);
    const std::string section = mail.substr(0, mail.find("\r\n\r\n"));
    for (std::size_t start = 0; start < section.size();) {
        // The section is cut before its final CRLF, so for the last line find gives npos and min
        // turns that into the end of the section.
        const std::size_t end = std::min(section.find("\r\n", start), section.size());
        // 78 characters, not counting the CRLF, is the line length the Internet message format
        // recommends.
        EXPECT_LE(end - start, 78U) << section.substr(start, end - start);
        for (std::size_t i = start; i < end; ++i) {
            // char may be signed; a UTF-8 byte such as 0xC3 would then be negative and pass the
            // comparison without the cast.
            EXPECT_LT(static_cast<unsigned char>(section[i]), 0x80U) << "headers are ASCII";
        }
        start = end + 2;
    }
}

// Specials in an ASCII name call for a quoted string, with a backslash before quotes and
// backslashes. Once a name has an accent it becomes an encoded word, which carries the specials
// without added quotes. Text that merely looks like an encoded word must be encoded too, since a
// reader would show =?UTF-8?B?QQ==?= as A. Folds do not appear in the written values, because
// Value unfolds them.
INSTANTIATE_TEST_SUITE_P(
    Names, HeaderWords,
    ::testing::Values(
        WordsCase{"an ascii name and subject stay as typed", "Lea Martin", "Bonjour a tous",
                  " Lea Martin <lea@example.org>", " Bonjour a tous"},
        WordsCase{"an accented name and subject become encoded words", "Léa", "Été",
                  " =?UTF-8?B?TMOpYQ==?= <lea@example.org>", " =?UTF-8?B?w4l0w6k=?="},
        WordsCase{"a name with specials is quoted", "Martin, \"Léo\"", "s",
                  " =?UTF-8?B?TWFydGluLCAiTMOpbyI=?= <lea@example.org>", ""},
        WordsCase{"an ascii name with specials is quoted and escaped", "Martin, \"Leo\" \\o/", "s",
                  " \"Martin, \\\"Leo\\\" \\\\o/\" <lea@example.org>", ""},
        WordsCase{"text that looks like an encoded word is encoded", "=?UTF-8?B?QQ==?=", "=?x?=",
                  " =?UTF-8?B?PT9VVEYtOD9CP1FRPT0/PQ==?= <lea@example.org>", " =?UTF-8?B?PT94Pz0=?="},
        WordsCase{"a long accented subject is folded between encoded words, never inside a letter", "",
                  "Les cafés de l'été à Paris : où boire un très bon café noir, léger ou corsé, près "
                  "des quais et des églises ?",
                  " lea@example.org", ""},
        WordsCase{"a long ascii subject is folded between words", "",
                  "A subject long enough to pass the seventy-eight characters of one header line, "
                  "folded at blanks",
                  " lea@example.org",
                  " A subject long enough to pass the seventy-eight characters of one header line,"
                  " folded at blanks"}));

struct InjectionCase {
    const char* name;
    MailMessage message;
};

void PrintTo(const InjectionCase& row, std::ostream* out) {
    *out << row.name;
}

class HeaderInjection : public ::testing::TestWithParam<InjectionCase> {};

TEST_P(HeaderInjection, ALineBreakTypedIntoAFieldNeverStartsAHeader) {
    const std::string mail = ComposeMail(GetParam().message, kWinter, "<i@x>");
    std::vector<std::string> names;
    for (const auto& [name, value] : Headers(mail)) {
        names.push_back(name);
    }
    // An equal list, in order, shows that the typed text opened no header of its own and displaced
    // none. The body is compared as well because two breaks in a row could end the header section
    // early and move the rest into the text.
    EXPECT_EQ(names, (std::vector<std::string>{"From", "To", "Subject", "Date", "Message-ID", "MIME-Version",
                                               "Content-Type", "Content-Transfer-Encoding"}))
        << mail;
    EXPECT_EQ(mail.substr(mail.find("\r\n\r\n") + 4), "Texte\r\n");
}

// Breaks are tried in ASCII and in accented fields because the two are written differently, one as
// typed and one as encoded words. The last two rows build their message directly, since Message
// fixes the addresses.
INSTANTIATE_TEST_SUITE_P(
    Fields, HeaderInjection,
    ::testing::Values(
        InjectionCase{"in the subject", Message("", "Salut\r\nBcc: evil@example.net")},
        InjectionCase{"in the subject, a lone line feed",
                      Message("", "Salut\nBcc: evil@example.net\n\nCorps")},
        InjectionCase{"in the subject, a lone carriage return", Message("", "Salut\rBcc: evil@example.net")},
        InjectionCase{"in an accented subject", Message("", "Été\r\nBcc: evil@example.net")},
        InjectionCase{"in the recipient's name", Message("Léa\r\nBcc: evil@example.net", "s")},
        InjectionCase{"in an ascii name", Message("Lea\nBcc: evil@example.net", "s")},
        InjectionCase{
            "in the recipient's address",
            MailMessage{
                {"T", "moi@example.org"}, {"", "lea@example.org\r\nBcc: evil@example.net"}, "s", "Texte"}},
        InjectionCase{
            "in the sender's name and address",
            MailMessage{
                {"T\r\nBcc: a@b", "moi@example.org\nBcc: evil@example.net"}, {"", "l@e"}, "s", "Texte"}}));

TEST(ComposeMail, TheMessageIdCannotAddAHeaderEither) {
    const std::string mail = ComposeMail(Message("", "s"), kWinter, "<i@x>\r\nBcc: evil@example.net");
    EXPECT_EQ(Value(mail, "Bcc"), "<missing>");
}

TEST(ComposeMail, TheTextKeepsItsAccentsAndGetsCrLfWhateverItsLineBreaks) {
    // The three kinds of line break all occur here. CR followed by LF must count as one break, or
    // an empty line would appear after the second word.
    const std::string mail = ComposeMail(Message("", "s", "Café\nthé\r\nlait\rfin"), kWinter, "<i@x>");
    EXPECT_EQ(Value(mail, "Content-Transfer-Encoding"), " 8bit");
    EXPECT_EQ(mail.substr(mail.find("\r\n\r\n") + 4), "Café\r\nthé\r\nlait\r\nfin\r\n");
}

TEST(ComposeMail, ALineLongerThanSmtpAllowsSendsTheTextQuotedPrintable) {
    // This is one line of 1204 bytes, as é takes two, against the 998 that SMTP allows before the
    // CRLF. The expected body is made with QuotedPrintable itself, so this test covers the choice
    // of encoding and the line ends, and the table below covers the encoding.
    const std::string paragraph = std::string(600, 'a') + " é " + std::string(600, 'b');
    const std::string mail = ComposeMail(Message("", "s", paragraph + "\nfin"), kWinter, "<i@x>");
    EXPECT_EQ(Value(mail, "Content-Transfer-Encoding"), " quoted-printable");
    EXPECT_EQ(mail.substr(mail.find("\r\n\r\n") + 4), QuotedPrintable(paragraph + "\r\nfin\r\n"));
}

TEST(QuotedPrintable, EncodesWhatIsNotPlainAsciiAndKeepsLinesWithin76Characters) {
    // The = of a soft break counts among the 76 characters, so 77 x are cut after 75. After 74 x a
    // three-character escape no longer fits and moves on whole; after 72 it does, 72 + 3 + 1 = 76,
    // and the two bytes of é land on different lines. A blank or tab is escaped when it ends a
    // line or the text, because it could be stripped there in transit.
    const std::pair<std::string, std::string> rows[] = {
        {"café", "caf=C3=A9"},
        {"a=b", "a=3Db"},
        {"fin \nfin\t", "fin=20\r\nfin=09"},
        {"a b", "a b"},
        {"un\r\ndeux\rtrois\n", "un\r\ndeux\r\ntrois\r\n"},
        {std::string(76, 'x'), std::string(76, 'x')},
        {std::string(77, 'x'), std::string(75, 'x') + "=\r\n" + "xx"},
        {std::string(74, 'x') + "é", std::string(74, 'x') + "=\r\n=C3=A9"},
        {std::string(72, 'x') + "é", std::string(72, 'x') + "=C3=\r\n=A9"},
    };
    for (const auto& [text, encoded] : rows) {
        EXPECT_EQ(QuotedPrintable(text), encoded) << text;
    }
}

TEST(MailboxAddress, KeepsTheAddressAloneOnOneLine) {
    // An address in angle brackets wins over the text before it. Line breaks are removed rather
    // than taken as an end, so what follows one stays on the same line, where it can start no
    // header.
    const std::pair<std::string, std::string> rows[] = {
        {" lea@example.org ", "lea@example.org"},
        {"Léa Martin <lea@example.org>", "lea@example.org"},
        {"lea@example.org\r\n", "lea@example.org"},
        {"lea@example.org\r\nBcc: x@y", "lea@example.orgBcc: x@y"},
        {"", ""},
    };
    for (const auto& [typed, address] : rows) {
        EXPECT_EQ(MailboxAddress(typed), address) << typed;
    }
}

TEST(NewMessageId, IsUniqueAndInTheSendersDomain) {
    std::set<std::string> ids;
    for (int i = 0; i < 100; ++i) {
        ids.insert(NewMessageId("Moi <moi@example.org>"));
    }
    EXPECT_EQ(ids.size(), 100U);
    const std::string id = *ids.begin();
    // One <, 32 digits, one @, the 11 characters of example.org and one > make 46.
    EXPECT_EQ(id.size(), 1 + 32 + 1 + 11 + 1) << id;
    EXPECT_TRUE(id.starts_with('<') && id.ends_with("@example.org>")) << id;
    // The search starts after the <. The first character that is no upper-case hexadecimal digit
    // is the @ at index 33, so indexes 1 to 32 hold digits.
    EXPECT_EQ(id.find_first_not_of("0123456789ABCDEF", 1), 33U) << id;
    // Without an address the domain falls back to localhost. Blanks, a > and line breaks inside a
    // domain are removed, as they would end or split the id.
    EXPECT_TRUE(NewMessageId("").ends_with("@localhost>"));
    EXPECT_TRUE(NewMessageId("moi@bad host>\r\n").ends_with("@badhost>"));
}

} // namespace
} // namespace tamsik
