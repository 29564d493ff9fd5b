#include "support/core/DateNames.h"

#include <array>
#include <cstddef>

#include "support/core/TextScanner.h"

namespace tamsik::dateNames {
namespace {

struct Named {
    std::string_view name;
    int value;
};

// Written without accents: names are folded to ASCII before they are looked up. German shares
// April, August, September and November with English and Mai with French.
constexpr std::array<Named, 46> kMonths = {{
    // English
    {"january", 1},
    {"february", 2},
    {"march", 3},
    {"april", 4},
    {"may", 5},
    {"june", 6},
    {"july", 7},
    {"august", 8},
    {"september", 9},
    {"october", 10},
    {"november", 11},
    {"december", 12},
    // French
    {"janvier", 1},
    {"fevrier", 2},
    {"mars", 3},
    {"avril", 4},
    {"mai", 5},
    {"juin", 6},
    {"juillet", 7},
    {"aout", 8},
    {"septembre", 9},
    {"octobre", 10},
    {"novembre", 11},
    {"decembre", 12},
    // German, with the Austrian January and März written out as ASCII writers do
    {"januar", 1},
    {"janner", 1},
    {"februar", 2},
    {"marz", 3},
    {"maerz", 3},
    {"juni", 6},
    {"juli", 7},
    {"oktober", 10},
    {"dezember", 12},
    // Spanish, with the September of Latin America
    {"enero", 1},
    {"febrero", 2},
    {"marzo", 3},
    {"abril", 4},
    {"mayo", 5},
    {"junio", 6},
    {"julio", 7},
    {"agosto", 8},
    {"septiembre", 9},
    {"setiembre", 9},
    {"octubre", 10},
    {"noviembre", 11},
    {"diciembre", 12},
}};

constexpr std::array<Named, 24> kZones = {{
    {"ut", 0},     {"utc", 0},    {"gmt", 0},    {"z", 0},       {"wet", 0},     {"west", 60},
    {"bst", 60},   {"cet", 60},   {"cest", 120}, {"met", 60},    {"mest", 120},  {"eet", 120},
    {"eest", 180}, {"est", -300}, {"edt", -240}, {"cst", -360},  {"cdt", -300},  {"mst", -420},
    {"mdt", -360}, {"pst", -480}, {"pdt", -420}, {"akst", -540}, {"akdt", -480}, {"hst", -600},
}};

// The ASCII letter an accented Latin letter of UTF-8 (0xC3 then `second`) is written with, in
// lower case; 0 for a character no month name holds.
char UnaccentedLatin1(unsigned char second) {
    const unsigned char lower =
        second >= 0x80 && second <= 0x9E ? static_cast<unsigned char>(second + 0x20) : second;
    if (lower >= 0xA0 && lower <= 0xA5) {
        return 'a';
    }
    if (lower == 0xA7) {
        return 'c';
    }
    if (lower >= 0xA8 && lower <= 0xAB) {
        return 'e';
    }
    if (lower >= 0xAC && lower <= 0xAF) {
        return 'i';
    }
    if (lower == 0xB1) {
        return 'n';
    }
    if (lower >= 0xB2 && lower <= 0xB6) {
        return 'o';
    }
    if (lower >= 0xB9 && lower <= 0xBC) {
        return 'u';
    }
    return 0;
}

// `name` in lower-case ASCII letters, accents dropped, into `folded`; the folded length, or 0
// when the name holds anything else or is too long for a month.
std::size_t Fold(std::string_view name, std::array<char, 16>& folded) {
    std::size_t length = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        char letter = 0;
        const auto byte = static_cast<unsigned char>(name[i]);
        if (IsLetter(name[i])) {
            letter = Lower(name[i]);
        } else if (byte == 0xC3 && i + 1 < name.size()) {
            letter = UnaccentedLatin1(static_cast<unsigned char>(name[++i]));
        }
        if (letter == 0 || length == folded.size()) {
            return 0;
        }
        folded[length++] = letter;
    }
    return length;
}

} // namespace

int MonthFromName(std::string_view name) {
    if (!name.empty() && name.back() == '.') {
        name.remove_suffix(1);
    }
    std::array<char, 16> buffer{};
    const std::size_t length = Fold(name, buffer);
    if (length < 3) {
        return 0;
    }
    const std::string_view folded(buffer.data(), length);
    int month = 0;
    for (const Named& candidate : kMonths) {
        if (candidate.name.substr(0, folded.size()) != folded) {
            continue;
        }
        if (month != 0 && month != candidate.value) {
            return 0;
        }
        month = candidate.value;
    }
    return month;
}

std::optional<int> ZoneNameMinutes(std::string_view name) {
    std::array<char, 16> buffer{};
    const std::size_t length = Fold(name, buffer);
    if (length == 0) {
        return std::nullopt;
    }
    const std::string_view folded(buffer.data(), length);
    for (const Named& zone : kZones) {
        if (zone.name == folded) {
            return zone.value;
        }
    }
    return std::nullopt;
}

} // namespace tamsik::dateNames
