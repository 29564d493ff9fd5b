#pragma once

#include <cstdint>

namespace tamsik {

// How the connection to the SMTP server is protected.
enum class SmtpSecurity {
    none,     // plain SMTP, usually port 25
    startTls, // plain connection upgraded by STARTTLS, which must succeed; usually port 587
    ssl,      // TLS from the first byte (SMTPS), usually port 465
};

// The port a server usually listens on for each kind of connection, offered when the user
// changes the security.
constexpr std::int32_t DefaultSmtpPort(SmtpSecurity security) {
    switch (security) {
    case SmtpSecurity::startTls:
        return 587;
    case SmtpSecurity::ssl:
        return 465;
    case SmtpSecurity::none:
        break;
    }
    return 25;
}

} // namespace tamsik
