// Item dates as feeds write them, read by the RFC 822 and ISO 8601 readers and by the general date
// form feeds.xml and cache files keep. A date that is read must be a real local date and time,
// and one of years 1 to 9999 must come back unchanged through the general date form.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "support/core/GeneralDate.h"
#include "support/core/modTimeZone.h"

namespace {

using namespace tamsik;

// The line of the broken property goes into the report with the input.
void Require(bool condition, int line = __builtin_LINE()) {
    if (!condition) {
        std::fprintf(stderr, "property of line %d broken\n", line);
        std::abort();
    }
}

void Check(const std::optional<LocalDateTime>& date) {
    if (!date) {
        return;
    }
    Require(date->month >= 1 && date->month <= 12 && date->day >= 1 && date->day <= 31);
    Require(date->hour >= 0 && date->hour <= 23 && date->minute >= 0 && date->minute <= 59);
    Require(date->second >= 0 && date->second <= 60);
    if (date->year >= 1 && date->year <= 9999 && date->second <= 59) {
        Require(ParseGeneralDate(FormatGeneralDate(*date)) == date);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A zone with daylight saving time and a history of changes, so every conversion asks the C
    // library for the offset of its own instant.
    setenv("TZ", "Europe/Paris", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Check(modTimeZone::ParseFeedDate(text));
    Check(modTimeZone::ParseRFC822Date(text));
    Check(modTimeZone::ParseISO8601Date(text));
    Check(ParseGeneralDate(text));
    return 0;
}
