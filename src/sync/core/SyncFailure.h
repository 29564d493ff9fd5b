#pragma once

#include <string>

namespace tamsik {

// Why a call to the feed server failed, and what its message names.
struct SyncFailure {
    enum class Kind {
        // The server refused the login or the password (ClientLogin answered 401 or 403, or the
        // server went on refusing a fresh login).
        WrongLogin,
        // The server's host name could not be resolved.
        HostNotFound,
        // Nothing answers at the address: the connection was refused, or cut before the answer.
        Unreachable,
        // No answer within the client's time-out.
        TimedOut,
        // The TLS connection failed: a certificate not trusted, or no common protocol.
        SecureConnectionFailed,
        // The answer is not what the API gives: an HTML page, JSON that does not parse or lacks
        // the fields the API always sends, a login answer without its token.
        UnexpectedAnswer,
        // The server answered the request with an HTTP error (400, 404, 500, ...).
        Refused,
        // The server sent the request on to another host (or from https to http); the client
        // does not follow, so that the credentials stay with the server they belong to.
        RedirectRefused,
    };

    Kind kind = Kind::UnexpectedAnswer;
    // The API root's host, as the message names it.
    std::string host;
    // For `Refused`: the HTTP status.
    int httpStatus = 0;
    // For `RedirectRefused`: the host the server sent the request to.
    std::string redirectHost;
    // For `SecureConnectionFailed`: the TLS layer's own words.
    std::string detail;

    bool operator==(const SyncFailure&) const = default;
};

// The status bar's sentence for `failure`, in French: "Synchronisation impossible : ...".
std::string SyncFailureMessage(const SyncFailure& failure);

} // namespace tamsik
