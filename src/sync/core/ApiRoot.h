#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tamsik {

// The address of a server's Google Reader API as the user types it
// ("rss.example.org/api/greader.php"), made whole.
struct ApiRoot {
    // With its scheme, https when none was typed, and without a '/' at the end:
    // "https://rss.example.org/api/greader.php".
    std::string address;
    // Lower case, without the port: what the credentials are sent to and the messages name.
    std::string host;
    // http: the password and the tokens travel unenciphered.
    bool plainText = false;
    // localhost, 127.0.0.0/8 or [::1]: plain http stays on this machine.
    bool loopback = false;

    // What the account dialog warns about: credentials in the clear over a network.
    bool sendsCredentialsInTheClear() const { return plainText && !loopback; }
    bool operator==(const ApiRoot&) const = default;
};

// Nothing for an empty text, a scheme other than http and https, or an address without a host.
std::optional<ApiRoot> ParseApiRoot(std::string_view text);

} // namespace tamsik
