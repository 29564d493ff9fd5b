#include "app/core/CommandLineText.h"

#include <optional>
#include <string_view>

namespace tamsik {
namespace {

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

bool IsAddress(std::string_view argument) {
    return StartsWith(argument, "http://") || StartsWith(argument, "https://") ||
           StartsWith(argument, "feed:");
}

std::optional<int> HexValue(char digit) {
    if (digit >= '0' && digit <= '9') {
        return digit - '0';
    }
    if (digit >= 'a' && digit <= 'f') {
        return digit - 'a' + 10;
    }
    if (digit >= 'A' && digit <= 'F') {
        return digit - 'A' + 10;
    }
    return std::nullopt;
}

// "gopher://x", "HTTP://x": an address of some other kind, which no working directory makes
// into a path.
bool HasScheme(std::string_view argument) {
    const std::size_t colon = argument.find("://");
    if (colon == 0 || colon == std::string_view::npos) {
        return false;
    }
    for (std::size_t i = 0; i < colon; ++i) {
        const char c = argument[i];
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool digit = c >= '0' && c <= '9';
        if (!letter && (i == 0 || (!digit && c != '+' && c != '-' && c != '.'))) {
            return false;
        }
    }
    return true;
}

// A stray '%' that does not start an escape is kept: file managers never produce one, but a
// hand-typed address may.
std::string PercentDecoded(std::string_view text) {
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            const std::optional<int> high = HexValue(text[i + 1]);
            const std::optional<int> low = HexValue(text[i + 2]);
            if (high && low) {
                decoded.push_back(static_cast<char>(*high * 16 + *low));
                i += 2;
                continue;
            }
        }
        decoded.push_back(text[i]);
    }
    return decoded;
}

// "file:///a/b", "file://localhost/a/b" and the one-slash "file:/a/b" some launchers pass all
// name the local /a/b. An address on another host has no local path and stays as it is.
std::string LocalPathOf(std::string_view argument) {
    if (StartsWith(argument, "file://")) {
        std::string_view rest = argument.substr(7);
        const std::size_t slash = rest.find('/');
        const std::string_view host = rest.substr(0, slash);
        if (slash != std::string_view::npos && (host.empty() || host == "localhost")) {
            return PercentDecoded(rest.substr(slash));
        }
        return std::string(argument);
    }
    if (StartsWith(argument, "file:/")) {
        return PercentDecoded(argument.substr(5));
    }
    return std::string(argument);
}

} // namespace

std::string CommandLineText(const std::vector<std::string>& arguments,
                            const std::filesystem::path& workingDirectory) {
    std::string text;
    for (const std::string& argument : arguments) {
        if (&argument != &arguments.front()) {
            text.push_back(' ');
        }
        if (IsAddress(argument)) {
            text += argument;
            continue;
        }
        std::filesystem::path path(LocalPathOf(argument));
        if (path.is_relative() && !path.empty() && !HasScheme(path.string())) {
            path = workingDirectory / path;
        }
        text += '"' + path.string() + '"';
    }
    return text;
}

} // namespace tamsik
