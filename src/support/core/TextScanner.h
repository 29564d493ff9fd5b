#pragma once

#include <cstddef>
#include <string_view>

namespace tamsik {

constexpr bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

constexpr bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

constexpr bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// A letter, or a byte of a character beyond ASCII, so that a UTF-8 word such as "déc" is one word.
constexpr bool IsWordByte(char c) {
    return IsLetter(c) || static_cast<unsigned char>(c) >= 0x80;
}

constexpr char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Blanks, tabs and line breaks around a value: feeds and hand-edited files often wrap values in
// the newlines and indentation of the surrounding XML.
constexpr std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// Reads a text such as a date from left to right without copying it. Every Take... either consumes what it
// names and returns true, or consumes nothing.
class TextScanner {
public:
    explicit TextScanner(std::string_view text)
        : text_(text) {}

    bool AtEnd() const { return text_.empty(); }
    char Peek() const { return text_.empty() ? '\0' : text_.front(); }
    std::string_view Rest() const { return text_; }

    bool TakeChar(char expected) {
        if (text_.empty() || text_.front() != expected) {
            return false;
        }
        text_.remove_prefix(1);
        return true;
    }

    // A run of `minDigits` to `maxDigits` digits; a longer run is refused rather than split, so
    // "+05300" is not read as "+0530".
    bool TakeNumber(std::size_t minDigits, std::size_t maxDigits, int& value, std::size_t* digits = nullptr) {
        std::size_t count = 0;
        while (count < text_.size() && IsDigit(text_[count])) {
            ++count;
        }
        if (count < minDigits || count > maxDigits) {
            return false;
        }
        value = 0;
        for (std::size_t i = 0; i < count; ++i) {
            value = value * 10 + (text_[i] - '0');
        }
        text_.remove_prefix(count);
        if (digits != nullptr) {
            *digits = count;
        }
        return true;
    }

    std::size_t SkipDigits() { return SkipWhile(IsDigit); }
    std::size_t SkipBlanks() { return SkipWhile(IsBlank); }

    std::string_view TakeLetters() {
        const std::string_view start = text_;
        return start.substr(0, SkipWhile(IsLetter));
    }

    std::string_view TakeWord() {
        const std::string_view start = text_;
        return start.substr(0, SkipWhile(IsWordByte));
    }

private:
    std::size_t SkipWhile(bool (*accept)(char)) {
        std::size_t count = 0;
        while (count < text_.size() && accept(text_[count])) {
            ++count;
        }
        text_.remove_prefix(count);
        return count;
    }

    std::string_view text_;
};

} // namespace tamsik
