#pragma once

#include <cstdint>

namespace tamsik {

// The outcome of one download, as `Downloader` reports it and its callers test it. HTTP statuses
// keep their own numbers; the failures HTTP has no number for get small values below 100, the
// lowest status a server can send, apart from 3 and 4, which callers already give a meaning.
enum class DownloadStatus : std::int32_t {
    // The body was received in full and the target file replaced by it.
    Complete = 200,
    // The host name could not be resolved.
    HostNotFound = 3,
    // The server wants credentials (401, or 407 from a proxy), or refused the ones it was given.
    CredentialsNeeded = 4,
    // The server has no such file. Every other HTTP failure status (403, 500, ...) is reported as
    // itself, like this one.
    NotFound = 404,
    // The server says the copy described by the validators given to the download is still current
    // (304). The target file is left as it was. Only a download that was given validators asks for
    // this answer. A download without them gets it only from a broken server, and it is reported as
    // the number it is, like any other status.
    NotModified = 304,

    // No byte arrived for too long, connecting included, or the whole transfer took too long.
    TimedOut = 20,
    // The body, once decoded, or the length the server announced, went past the size limit.
    TooLarge = 21,
    // More redirects than allowed; a redirect loop ends this way too.
    TooManyRedirects = 22,
    // A redirect that was not followed: from https to http, or to an address that is not http or
    // https (file: and the like).
    RedirectRefused = 23,
    // The connection was refused, reset or closed before the end of the body, or TLS failed for
    // another reason than the server's certificate.
    ConnectionFailed = 24,
    // The target file could not be created or written.
    TargetNotWritable = 25,
    // The address is not a valid http or https address.
    UnsupportedAddress = 26,
    // Any other failure of the network layer (a malformed answer, a body that cannot be decoded).
    NetworkError = 27,
    // The header fields of the answer went past their limit (kMaxHeaderBytes in
    // subscriptions/core/HttpAnswerReader.h): a broken or hostile server.
    HeaderTooLarge = 28,
    // The TLS handshake failed on the server's certificate: self-signed, expired, issued for
    // another host, or by an authority the system does not trust. The downloader keeps the
    // verification's own words for the message.
    CertificateNotTrusted = 29,
};

// The status that reports the HTTP status `httpStatus` as itself: the value of a named status, or
// one without a name (403, 500, ...).
constexpr DownloadStatus DownloadStatusFromHttp(int httpStatus) {
    return static_cast<DownloadStatus>(httpStatus);
}

// The number of `status`, as messages show it.
constexpr std::int32_t DownloadStatusNumber(DownloadStatus status) {
    return static_cast<std::int32_t>(status);
}

} // namespace tamsik
