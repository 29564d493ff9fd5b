#include "reading/core/SmtpClient.h"

#include <algorithm>
#include <array>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include <curl/curl.h>

#include "reading/core/SmtpFailure.h"

namespace tamsik {
namespace {

constexpr long kConnectTimeoutSeconds = 30;
constexpr long kAnswerTimeoutSeconds = 60;
// A transfer slower than one byte a second for a minute has stalled.
constexpr long kStalledSeconds = 60;

struct CurlDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// libcurl's global set-up is not safe to race with the first handle made on another thread.
void InitialiseCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Upload {
    std::string_view data;
    std::size_t offset = 0;
};

std::size_t ReadMessage(char* buffer, std::size_t size, std::size_t count, void* userdata) {
    auto* upload = static_cast<Upload*>(userdata);
    const std::size_t length = std::min(size * count, upload->data.size() - upload->offset);
    std::copy_n(upload->data.data() + upload->offset, length, buffer);
    upload->offset += length;
    return length;
}

bool IsRefusal(std::string_view answer) {
    return !answer.empty() && (answer.front() == '4' || answer.front() == '5');
}

// The commands whose refusal the explanation tells apart. Only the first word of what we send is
// ever compared, and only with these: the login's encoded lines never match and are never kept.
constexpr std::array<std::string_view, 8> kCommands = {"EHLO", "HELO", "STARTTLS", "AUTH",
                                                       "MAIL", "RCPT", "DATA",     "QUIT"};

struct Dialogue {
    std::string lastCommand;
    std::string refusedCommand;
    std::string lastRefusal;
};

void EachLine(std::string_view text, const auto& take) {
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        take(line);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
}

// The server's last refusal (a 4xx or 5xx answer; its last line when it has several), which says
// what the server disliked, and the command it answered. libcurl ends the session with QUIT after
// a refusal, so the very last answer would only be the server's goodbye.
int FollowDialogue(CURL* /*handle*/, curl_infotype type, char* data, std::size_t size, void* userdata) {
    auto* dialogue = static_cast<Dialogue*>(userdata);
    const std::string_view text(data, size);
    if (type == CURLINFO_HEADER_OUT) {
        EachLine(text, [dialogue](std::string_view line) {
            const std::string_view verb = line.substr(0, line.find(' '));
            if (std::ranges::find(kCommands, verb) != kCommands.end()) {
                dialogue->lastCommand.assign(verb);
            }
        });
    } else if (type == CURLINFO_HEADER_IN) {
        EachLine(text, [dialogue](std::string_view line) {
            if (IsRefusal(line)) {
                dialogue->lastRefusal.assign(line);
                dialogue->refusedCommand = dialogue->lastCommand;
            }
        });
    }
    return 0;
}

int StopWhenCancelled(void* clientp, curl_off_t /*dltotal*/, curl_off_t /*dlnow*/, curl_off_t /*ultotal*/,
                      curl_off_t /*ulnow*/) {
    return static_cast<std::atomic<bool>*>(clientp)->load() ? 1 : 0;
}

std::string ServerAddress(const SmtpServer& server) {
    std::string host = server.host;
    // An IPv6 address goes between brackets in a URL ("smtp://[::1]").
    if (host.find(':') != std::string::npos && !host.starts_with('[')) {
        host = "[" + host + "]";
    }
    return (server.security == SmtpSecurity::ssl ? "smtps://" : "smtp://") + host;
}

} // namespace

SmtpOutcome SmtpClient::send(const SmtpServer& server, const std::string& from, const std::string& to,
                             const std::string& message) {
    InitialiseCurlOnce();
    const std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) {
        return {false, SmtpFailureExplanation({.code = CURLE_FAILED_INIT,
                                               .host = server.host,
                                               .port = server.port,
                                               .refusedCommand = {},
                                               .refusal = {},
                                               .detail = {}})};
    }
    CURL* handle = curl.get();
    const std::unique_ptr<curl_slist, CurlDeleter> recipients(curl_slist_append(nullptr, to.c_str()));
    Upload upload{message};
    Dialogue dialogue;
    std::array<char, CURL_ERROR_SIZE> errorText{};

    curl_easy_setopt(handle, CURLOPT_URL, ServerAddress(server).c_str());
    // libcurl refuses a port outside 0 to 65535 and keeps the protocol's own, 25 or 465: a port
    // mistyped in params.xml would send the mail and the login to a server the user never chose.
    if (curl_easy_setopt(handle, CURLOPT_PORT, static_cast<long>(server.port)) != CURLE_OK) {
        return {false, "Port SMTP hors limites (0 à 65535) : " + std::to_string(server.port)};
    }
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(
        handle, CURLOPT_USE_SSL,
        static_cast<long>(server.security == SmtpSecurity::startTls ? CURLUSESSL_ALL : CURLUSESSL_NONE));
    if (!server.username.empty()) {
        curl_easy_setopt(handle, CURLOPT_USERNAME, server.username.c_str());
        curl_easy_setopt(handle, CURLOPT_PASSWORD, server.password.c_str());
    }
    curl_easy_setopt(handle, CURLOPT_MAIL_FROM, from.c_str());
    curl_easy_setopt(handle, CURLOPT_MAIL_RCPT, recipients.get());
    curl_easy_setopt(handle, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(handle, CURLOPT_READFUNCTION, &ReadMessage);
    curl_easy_setopt(handle, CURLOPT_READDATA, &upload);
    curl_easy_setopt(handle, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(message.size()));

    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorText.data());
    curl_easy_setopt(handle, CURLOPT_VERBOSE, 1L); // only for the answers below; nothing is printed
    curl_easy_setopt(handle, CURLOPT_DEBUGFUNCTION, &FollowDialogue);
    curl_easy_setopt(handle, CURLOPT_DEBUGDATA, &dialogue);
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &StopWhenCancelled);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &m_cancelled);
    // Threads must not receive signals from libcurl's name resolution time-outs.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    curl_easy_setopt(handle, CURLOPT_SERVER_RESPONSE_TIMEOUT, kAnswerTimeoutSeconds);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, kStalledSeconds);

    const CURLcode result = curl_easy_perform(handle);
    if (result == CURLE_OK) {
        return {true, {}};
    }
    const SmtpFailure failure{.code = result,
                              .host = server.host,
                              .port = server.port,
                              .refusedCommand = dialogue.refusedCommand,
                              .refusal = dialogue.lastRefusal,
                              .detail = errorText.data()};
    return {false, SmtpFailureExplanation(failure)};
}

} // namespace tamsik
