#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "reading/core/SmtpSecurity.h"

namespace tamsik {

// The server that sends an item by mail, and the sender it is sent as.
struct MailAccount {
    static constexpr std::string_view kDefaultServer = "localhost";
    static constexpr std::int32_t kDefaultPort = DefaultSmtpPort(SmtpSecurity::none);
    static constexpr std::string_view kDefaultFromMail = "admin@localhost";

    std::string smtpServer{kDefaultServer};
    std::int32_t smtpPort = kDefaultPort;
    std::string fromMail{kDefaultFromMail};
    std::string fromName;
    SmtpSecurity smtpSecurity = SmtpSecurity::none;
    std::string smtpUsername; // empty: the server is used without logging in
    std::string smtpPassword; // in the clear here; whoever stores it enciphers it
};

} // namespace tamsik
