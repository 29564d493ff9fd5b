#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tamsik {

// Text lives in the program as UTF-8. Windows-1252 is spoken only at the edges where stored bytes
// were written by earlier installations in that code page (cipher bytes above all): one byte per
// character, so byte counts and offsets there stay what they always were.
//
// The five bytes the code page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the C1
// controls of the same number, both ways, as Windows converts them. That keeps every byte sequence
// alive through Windows1252ToUtf8 and back, which enciphered bytes carried as text rely on.

// Characters the code page lacks become "?", and so does each ill-formed part of the UTF-8 text
// (one "?" per maximal ill-formed subsequence, as the Unicode standard recommends). Never fails.
std::string Utf8ToWindows1252(std::string_view utf8);

// Every byte has a character, so this never loses anything.
std::string Windows1252ToUtf8(std::string_view bytes);

// The character a byte stands for; the five undefined bytes stand for their C1 controls.
char32_t Windows1252Character(unsigned char byte);

// The first character of a UTF-8 text, for code that walks text a character at a time.
struct Utf8Character {
    char32_t codePoint = U'\uFFFD'; // U+FFFD when the bytes are ill-formed
    std::size_t length = 0;         // bytes taken: 1 to 4, and at least 1 for ill-formed bytes
    bool valid = false;
};

// `text` must not be empty. An ill-formed start takes the longest prefix that could still have
// begun a well-formed character (at least one byte), so a truncated sequence does not swallow the
// character after it.
Utf8Character ReadUtf8Character(std::string_view text);

// `codePoint` written in UTF-8 at the end of `out`; it must be a Unicode scalar value.
void AppendUtf8(std::string& out, char32_t codePoint);

// The end of the run of ASCII bytes that starts at `at`, read eight bytes at a time: most text
// is ASCII.
std::size_t EndOfAsciiRun(std::string_view bytes, std::size_t at);

// The text with each ill-formed part of its UTF-8 (as ReadUtf8Character delimits them) made
// U+FFFD, the rest as it is.
std::string Utf8WithReplacementCharacters(std::string_view bytes);

} // namespace tamsik
