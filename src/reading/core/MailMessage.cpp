#include "reading/core/MailMessage.h"

#include <array>
#include <cstdint>
#include <optional>
#include <random>
#include <vector>

#include "reading/core/AuthorLine.h"
#include "subscriptions/core/FeedDocument.h"
#include "support/core/Base64.h"
#include "support/core/HtmlText.h"
#include "support/core/modTimeZone.h"

namespace tamsik {
namespace {

constexpr std::string_view kCrLf = "\r\n";
// RFC 5322 wants header lines folded at 78 characters and allows 998 octets at most in any line.
constexpr std::size_t kFoldedLineLength = 78;
constexpr std::size_t kLongestLine = 998;
// Longer names and subject words are written as encoded words, which can be folded anywhere.
constexpr std::size_t kLongestPlainWord = 900;
constexpr std::size_t kQuotedPrintableLineLength = 76;

// Every kind of line break as "\n".
std::string WithNewlines(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string WithCrLf(std::string_view text) {
    std::string out;
    for (const char c : WithNewlines(text)) {
        if (c == '\n') {
            out += kCrLf;
        } else {
            out += c;
        }
    }
    return out;
}

bool IsControl(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
}

// A header value on one line: each run of line breaks and other control characters becomes one
// blank, so that nothing typed or pasted can end the header and start another.
std::string OneLine(std::string_view text) {
    std::string out;
    bool inControls = false;
    for (const char c : text) {
        if (IsControl(c)) {
            if (!inControls) {
                out += ' ';
            }
            inControls = true;
        } else {
            out += c;
            inControls = false;
        }
    }
    return out;
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    return text;
}

bool IsPrintableAscii(std::string_view text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte > 0x7E) {
            return false;
        }
    }
    return true;
}

// Text a reader would take for encoded words ("=?") must be encoded itself to come out as typed.
bool NeedsEncodedWords(std::string_view text) {
    return !IsPrintableAscii(text) || text.find("=?") != std::string_view::npos;
}

bool IsUtf8Continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// RFC 2047 "B" encoded words of 60 characters at most, short enough to share the first line with
// the header's name, never cutting a UTF-8 sequence.
std::vector<std::string> EncodedWords(std::string_view text) {
    constexpr std::size_t kBytesPerWord = 36; // 48 Base64 characters inside "=?UTF-8?B?" and "?="
    std::vector<std::string> words;
    while (!text.empty()) {
        std::size_t length = std::min(kBytesPerWord, text.size());
        while (length < text.size() && length > 1 && IsUtf8Continuation(text[length])) {
            --length;
        }
        const std::string_view chunk = text.substr(0, length);
        const std::vector<std::uint8_t> bytes(chunk.begin(), chunk.end());
        words.push_back("=?UTF-8?B?" + EncodeBase64(bytes) + "?=");
        text.remove_prefix(length);
    }
    return words;
}

std::vector<std::string> SplitAtBlanks(std::string_view text) {
    std::vector<std::string> words;
    std::size_t start = 0;
    while (true) {
        const std::size_t blank = text.find(' ', start);
        words.emplace_back(text.substr(start, blank - start));
        if (blank == std::string_view::npos) {
            return words;
        }
        start = blank + 1;
    }
}

// "Name: " and the words separated by blanks, folded before a blank wherever the line would
// pass 78 characters. A word that is empty (two blanks in a row) is never put at the start of a
// continuation line, which would then hold nothing but a blank.
std::string Header(std::string_view name, const std::vector<std::string>& words) {
    std::string header(name);
    header += ':';
    std::size_t lineStart = 0;
    bool lineHasWord = false;
    for (const std::string& word : words) {
        if (lineHasWord && !word.empty() && header.size() - lineStart + 1 + word.size() > kFoldedLineLength) {
            header += kCrLf;
            lineStart = header.size();
        }
        header += ' ';
        header += word;
        lineHasWord = true;
    }
    header += kCrLf;
    return header;
}

bool IsAtomText(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("!#$%&'*+-/=?^_`{|}~ ").find(c) != std::string_view::npos;
}

// A display name as the words of a phrase: as typed when it is made of atoms, between quotes
// when it holds specials such as "," or "@", encoded words when it holds anything else.
std::vector<std::string> PhraseWords(std::string_view name) {
    if (NeedsEncodedWords(name) || name.size() > kLongestPlainWord) {
        return EncodedWords(name);
    }
    bool atoms = true;
    for (const char c : name) {
        atoms = atoms && IsAtomText(c);
    }
    if (atoms) {
        return SplitAtBlanks(name);
    }
    std::string quoted = "\"";
    for (const char c : name) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
        }
        quoted += c;
    }
    quoted += '"';
    return {quoted};
}

std::string MailboxHeader(std::string_view headerName, const MailAddress& mailbox) {
    const std::string name(Trimmed(OneLine(mailbox.name)));
    const std::string address = MailboxAddress(mailbox.address);
    if (name.empty()) {
        return Header(headerName, {address});
    }
    std::vector<std::string> words = PhraseWords(name);
    words.push_back("<" + address + ">");
    return Header(headerName, words);
}

std::string SubjectHeader(std::string_view subject) {
    const std::string line = OneLine(subject);
    if (line.empty()) {
        return Header("Subject", {});
    }
    std::vector<std::string> words = SplitAtBlanks(line);
    bool plain = !NeedsEncodedWords(line);
    for (const std::string& word : words) {
        plain = plain && word.size() <= kLongestPlainWord;
    }
    return Header("Subject", plain ? words : EncodedWords(line));
}

std::string TwoDigits(unsigned value) {
    return std::string{static_cast<char>('0' + value / 10 % 10), static_cast<char>('0' + value % 10)};
}

// RFC 5322: "Fri, 18 Dec 2026 16:45:15 +0100", on the local clock.
std::string DateHeaderValue(std::chrono::sys_seconds date) {
    using namespace std::chrono;
    constexpr std::array<std::string_view, 7> kDays{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    constexpr std::array<std::string_view, 12> kMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const seconds offset = modTimeZone::LocalUTCOffset(date);
    const sys_seconds local = date + offset;
    const sys_days day = floor<days>(local);
    const year_month_day ymd(day);
    const hh_mm_ss<seconds> time(local - day);
    const auto offsetMinutes = static_cast<int>(duration_cast<minutes>(offset).count());
    const auto magnitude = static_cast<unsigned>(offsetMinutes < 0 ? -offsetMinutes : offsetMinutes);

    std::string text(kDays[weekday(day).c_encoding()]);
    text += ", ";
    text += std::to_string(static_cast<unsigned>(ymd.day()));
    text += ' ';
    text += kMonths[static_cast<unsigned>(ymd.month()) - 1];
    text += ' ';
    text += std::to_string(static_cast<int>(ymd.year()));
    text += ' ';
    text += TwoDigits(static_cast<unsigned>(time.hours().count())) + ":" +
            TwoDigits(static_cast<unsigned>(time.minutes().count())) + ":" +
            TwoDigits(static_cast<unsigned>(time.seconds().count()));
    text += offsetMinutes < 0 ? " -" : " +";
    text += TwoDigits(magnitude / 60) + TwoDigits(magnitude % 60);
    return text;
}

bool FitsEightBit(std::string_view crLfText) {
    std::size_t lineLength = 0;
    for (std::size_t i = 0; i < crLfText.size(); ++i) {
        if (crLfText[i] == '\0') {
            return false;
        }
        if (crLfText[i] == '\r' && i + 1 < crLfText.size() && crLfText[i + 1] == '\n') {
            lineLength = 0;
            ++i;
        } else if (++lineLength > kLongestLine) {
            return false;
        }
    }
    return true;
}

char HexDigit(unsigned value) {
    return "0123456789ABCDEF"[value & 0xF];
}

// One line of text (no line break in it) as quoted-printable lines, soft breaks included.
void AppendQuotedPrintableLine(std::string_view line, std::string& out) {
    std::size_t lineLength = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const auto byte = static_cast<unsigned char>(line[i]);
        const bool last = i + 1 == line.size();
        // A blank at the end of a line would be dropped by the transport: it is encoded there.
        const bool literal =
            (byte >= 33 && byte <= 126 && byte != '=') || ((byte == ' ' || byte == '\t') && !last);
        std::string piece = literal ? std::string(1, static_cast<char>(byte))
                                    : std::string{'=', HexDigit(byte >> 4U), HexDigit(byte)};
        // The last piece of a line may take the column the soft break's "=" would need.
        const std::size_t room = last ? kQuotedPrintableLineLength : kQuotedPrintableLineLength - 1;
        if (lineLength + piece.size() > room) {
            out += "=\r\n";
            lineLength = 0;
        }
        out += piece;
        lineLength += piece.size();
    }
}

} // namespace

std::string ItemMailText(const FeedDocument& feed, int i) {
    const ParsedItem& item = feed.item(i);
    std::string text = item.title + "\r\n\r\n";
    // An item without description gets no empty paragraph for it.
    const std::string description = WithCrLf(HtmlToText(feed.itemDescription(i)));
    if (!description.empty()) {
        text += description + "\r\n\r\n";
    }
    if (const std::optional<FeedSource>& source = item.source) {
        text += "[Source : " + source->text + " (" + source->url + ")]\r\n";
    }
    if (const std::optional<std::string> line = AuthorLine(item.author, item.pubDate)) {
        text += *line + "\r\n";
    }
    text += "Pour l'article en entier : " + item.link + "\r\n";
    return text;
}

std::string MailboxAddress(std::string_view typed) {
    std::string address;
    for (const char c : typed) {
        if (!IsControl(c)) {
            address += c;
        }
    }
    const std::size_t open = address.rfind('<');
    const std::size_t close = address.find('>', open == std::string::npos ? 0 : open);
    if (open != std::string::npos && close != std::string::npos) {
        address = address.substr(open + 1, close - open - 1);
    }
    return std::string(Trimmed(address));
}

std::string NewMessageId(std::string_view fromAddress) {
    const std::string address = MailboxAddress(fromAddress);
    const std::size_t at = address.rfind('@');
    std::string domain;
    if (at != std::string::npos) {
        for (const char c : address.substr(at + 1)) {
            if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                c == '-') {
                domain += c;
            }
        }
    }
    if (domain.empty()) {
        domain = "localhost";
    }
    std::random_device device;
    std::mt19937_64 random((static_cast<std::uint64_t>(device()) << 32U) ^ device());
    std::string unique;
    for (int part = 0; part < 2; ++part) {
        std::uint64_t value = random();
        for (int digit = 0; digit < 16; ++digit) {
            unique += HexDigit(static_cast<unsigned>(value));
            value >>= 4U;
        }
    }
    return "<" + unique + "@" + domain + ">";
}

std::string ComposeMail(const MailMessage& message, std::chrono::sys_seconds date,
                        std::string_view messageId) {
    std::string body = WithCrLf(message.text);
    if (!body.empty() && !body.ends_with(kCrLf)) {
        body += kCrLf;
    }
    const bool eightBit = FitsEightBit(body);

    std::string mail = MailboxHeader("From", message.from);
    mail += MailboxHeader("To", message.to);
    mail += SubjectHeader(message.subject);
    mail += "Date: " + DateHeaderValue(date) + "\r\n";
    mail += "Message-ID: " + OneLine(messageId) + "\r\n";
    mail += "MIME-Version: 1.0\r\n";
    mail += "Content-Type: text/plain; charset=UTF-8\r\n";
    mail +=
        eightBit ? "Content-Transfer-Encoding: 8bit\r\n" : "Content-Transfer-Encoding: quoted-printable\r\n";
    mail += kCrLf;
    mail += eightBit ? body : QuotedPrintable(body);
    return mail;
}

std::string QuotedPrintable(std::string_view text) {
    const std::string lines = WithNewlines(text);
    std::string out;
    std::size_t start = 0;
    while (start <= lines.size()) {
        const std::size_t end = lines.find('\n', start);
        AppendQuotedPrintableLine(std::string_view(lines).substr(start, end - start), out);
        if (end == std::string::npos) {
            break;
        }
        out += kCrLf;
        start = end + 1;
    }
    return out;
}

} // namespace tamsik
