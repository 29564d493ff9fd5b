#pragma once

#include <string>

#include <curl/curl.h>

namespace tamsik {

// Where a send that failed stopped, as far as its explanation needs it.
struct SmtpFailure {
    CURLcode code = CURLE_OK;
    std::string host;
    long port = 0;
    // The command the server's last refusal answered ("MAIL", "RCPT", "DATA", "AUTH", ...);
    // empty when the server refused nothing.
    std::string refusedCommand;
    // That refusal, its last line as the server sent it ("550 5.1.1 ...").
    std::string refusal;
    // libcurl's own words, kept where they say more than a sentence can (the TLS layer's).
    std::string detail;
};

// The French explanation of a failed send: what went wrong and with which server, then, on a
// line of its own, the server's refusal when there was one.
std::string SmtpFailureExplanation(const SmtpFailure& failure);

} // namespace tamsik
