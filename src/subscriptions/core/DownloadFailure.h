#pragma once

#include <string>

namespace tamsik {

// What a failed download leaves for the message that explains it.
struct DownloadFailure {
    // The address the download was asked for, as it was given.
    std::string address;
    // The host of the request that failed: the one a redirect led to, when it did.
    std::string host;
    // Only for `DownloadStatus::CertificateNotTrusted`: why the certificate was refused, in the
    // TLS layer's own words.
    std::string tlsError;

    bool operator==(const DownloadFailure&) const = default;
};

} // namespace tamsik
