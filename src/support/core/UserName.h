#pragma once

#include <string>
#include <string_view>

namespace tamsik {

// The name to put forward for the user running the program: the full name of the password
// database entry, else the login name, else empty text. UTF-8, as the system keeps it.
std::string CurrentUserName();

// From one password database entry: the first comma-separated field of the comment (GECOS)
// field, without surrounding blanks, else the login name.
std::string UserNameFromEntry(std::string_view gecos, std::string_view login);

} // namespace tamsik
