#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace tamsik {

class FeedDocument;

// The text mailed for item `i` of `feed`: its title, its description as readable text, its
// source, its author and publication date, and its link, each part followed by the line breaks
// it needs. Lines end with CR LF.
std::string ItemMailText(const FeedDocument& feed, int i);

// A mailbox as a header names it: a display name, which may be empty, and an address.
struct MailAddress {
    std::string name;
    std::string address;
};

// One plain-text message as the user wrote it: UTF-8 throughout, line breaks of any kind.
struct MailMessage {
    MailAddress from;
    MailAddress to;
    std::string subject;
    std::string text;
};

// The address alone, as the SMTP envelope and the headers take it: line breaks and other
// control characters removed, blanks trimmed, and the address inside "<" and ">" when the user
// pasted a whole mailbox ("Léa <lea@example.org>").
std::string MailboxAddress(std::string_view typed);

// A new Message-ID, angle brackets included, unique to this message, in the sender's domain.
std::string NewMessageId(std::string_view fromAddress);

// The message as the SMTP DATA command carries it (before dot-stuffing, which the transport
// does): From, To, Subject, Date (at `date`, on the local clock with its offset), Message-ID,
// MIME-Version and Content-Type text/plain in UTF-8, an empty line, then the text. Names and
// subject holding anything but printable ASCII are written as RFC 2047 encoded words; a line
// break typed or pasted into a name, an address or the subject never starts a header of its
// own. The text goes as 8bit when every line fits the 998 octets SMTP allows, else quoted-
// printable. Every line ends with CR LF.
std::string ComposeMail(const MailMessage& message, std::chrono::sys_seconds date,
                        std::string_view messageId);

// `text` as quoted-printable (RFC 2045), lines of at most 76 characters ended by CR LF; the
// line breaks of `text` (any kind) are kept as line breaks.
std::string QuotedPrintable(std::string_view text);

} // namespace tamsik
