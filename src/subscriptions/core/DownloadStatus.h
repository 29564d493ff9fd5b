#pragma once

#include <cstdint>

namespace tamsik {

// The outcome of one download, as `Downloader` reports it and its callers test it. HTTP statuses
// keep their own numbers; the failures HTTP has no number for get small values below 100, the
// lowest status a server can send, apart from 3 and 4, which callers already give a meaning.
namespace download_status {

// The body was received in full and the target file replaced by it.
inline constexpr std::int32_t kComplete = 200;
// The host name could not be resolved.
inline constexpr std::int32_t kHostNotFound = 3;
// The server wants credentials (401, or 407 from a proxy), or refused the ones it was given.
inline constexpr std::int32_t kCredentialsNeeded = 4;
// The server has no such file. Every other HTTP failure status (403, 500, ...) is reported as
// itself, like this one.
inline constexpr std::int32_t kNotFound = 404;
// The server says the copy described by the validators given to the download is still current
// (304). The target file is left as it was. Only a download that was given validators asks for
// this answer. A download without them gets it only from a broken server, and it is reported as
// the number it is, like any other status.
inline constexpr std::int32_t kNotModified = 304;

// No byte arrived for too long, connecting included, or the whole transfer took too long.
inline constexpr std::int32_t kTimedOut = 20;
// The body, once decoded, or the length the server announced, went past the size limit.
inline constexpr std::int32_t kTooLarge = 21;
// More redirects than allowed; a redirect loop ends this way too.
inline constexpr std::int32_t kTooManyRedirects = 22;
// A redirect that was not followed: from https to http, or to an address that is not http or
// https (file: and the like).
inline constexpr std::int32_t kRedirectRefused = 23;
// The connection was refused, reset or closed before the end of the body, or TLS failed.
inline constexpr std::int32_t kConnectionFailed = 24;
// The target file could not be created or written.
inline constexpr std::int32_t kTargetNotWritable = 25;
// The address is not a valid http or https address.
inline constexpr std::int32_t kUnsupportedAddress = 26;
// Any other failure of the network layer (a malformed answer, a body that cannot be decoded).
inline constexpr std::int32_t kNetworkError = 27;
// The header fields of the answer went past their limit (kMaxHeaderBytes in
// subscriptions/core/HttpAnswerReader.h): a broken or hostile server.
inline constexpr std::int32_t kHeaderTooLarge = 28;

} // namespace download_status
} // namespace tamsik
