#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "reading/core/SmtpSecurity.h"

namespace tamsik {

// The SMTP server to send through, as the mail settings name it.
struct SmtpServer {
    std::string host;
    std::int32_t port = DefaultSmtpPort(SmtpSecurity::none);
    SmtpSecurity security = SmtpSecurity::none;
    std::string username; // empty: no login
    std::string password;
};

// How a send ended. `explanation` says why a message was not sent, in French
// (SmtpFailureExplanation): the cause and the server, then the server's last refusal when there
// was one.
struct SmtpOutcome {
    bool sent = false;
    std::string explanation;
};

// Sends one message over SMTP with libcurl: STARTTLS required when the settings ask for it,
// SMTPS from the first byte for SSL, a login only when a user name is given. The password goes
// to libcurl and nowhere else: no explanation, log or file ever holds it.
//
// `send` blocks until the server took the message or refused it, so it runs off the UI thread;
// `cancel` may be called from any other thread and makes a running send end soon, unsent. One
// client serves one send.
class SmtpClient {
public:
    SmtpClient() = default;
    SmtpClient(const SmtpClient&) = delete;
    SmtpClient& operator=(const SmtpClient&) = delete;

    // `message` is the whole message as ComposeMail gives it, lines ended by CR LF; libcurl does
    // the dot-stuffing. `from` and `to` are bare addresses.
    [[nodiscard]] SmtpOutcome send(const SmtpServer& server, const std::string& from, const std::string& to,
                                   const std::string& message);

    void cancel() { m_cancelled = true; }

private:
    std::atomic<bool> m_cancelled{false};
};

} // namespace tamsik
