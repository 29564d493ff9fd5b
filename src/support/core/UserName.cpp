#include "support/core/UserName.h"

#include <cerrno>
#include <cstdlib>
#include <vector>

#ifndef _WIN32
#include <pwd.h>
#include <unistd.h>
#endif

namespace tamsik {
namespace {

std::string_view Trimmed(std::string_view text) {
    constexpr std::string_view kBlanks = " \t";
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// A login without an entry of its own (a container run under a bare user number) still has a
// name in the environment.
std::string LoginFromEnvironment() {
    for (const char* variable : {"LOGNAME", "USER", "USERNAME"}) {
        if (const char* value = std::getenv(variable); value != nullptr && *value != '\0') {
            return value;
        }
    }
    return {};
}

} // namespace

std::string UserNameFromEntry(std::string_view gecos, std::string_view login) {
    // The other fields, by convention office, telephone numbers and so on, are no part of the name.
    const std::string_view fullName = Trimmed(gecos.substr(0, gecos.find(',')));
    return std::string(fullName.empty() ? login : fullName);
}

std::string CurrentUserName() {
#ifndef _WIN32
    const long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 1024);
    passwd entry{};
    passwd* found = nullptr;
    int error = 0;
    // Entries served by a directory service can outgrow the suggested size.
    while ((error = ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found)) == ERANGE &&
           buffer.size() < (std::size_t{1} << 20)) {
        buffer.resize(buffer.size() * 2);
    }
    if (error == 0 && found != nullptr) {
        return UserNameFromEntry(entry.pw_gecos != nullptr ? entry.pw_gecos : "",
                                 entry.pw_name != nullptr ? entry.pw_name : LoginFromEnvironment());
    }
#endif
    return LoginFromEnvironment();
}

} // namespace tamsik
