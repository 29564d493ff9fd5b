#pragma once

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace tamsik::test {

// Sets the process's time zone (TZ) for the life of the object and puts the previous one back,
// so that dates convert the same way whatever the machine's own zone.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone) {
        if (const char* previous = std::getenv("TZ")) {
            m_previous = previous;
        }
        Set(zone);
    }
    ~ScopedTimeZone() { Set(m_previous ? m_previous->c_str() : nullptr); }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    static void Set(const char* zone) {
#ifdef _WIN32
        _putenv_s("TZ", zone != nullptr ? zone : "");
        _tzset();
#else
        if (zone != nullptr) {
            ::setenv("TZ", zone, 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
#endif
    }

    std::optional<std::string> m_previous;
};

} // namespace tamsik::test
