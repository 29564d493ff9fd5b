#pragma once

#include <string>
#include <string_view>

namespace tamsik {

class clsDES;

// The key a subscription's password is enciphered under: the installation's password key prefix
// followed by the feed key's digits.
std::string PasswordKey(std::string_view passwordKeyPrefix, std::string_view feedKey);

// The password as feeds.xml and the `passwords` table keep it: enciphered, in Base64.
std::string EncipherPassword(clsDES& DESCrypt, std::string_view passwordKeyPrefix, std::string_view feedKey,
                             std::string_view password);
std::string DecipherPassword(clsDES& DESCrypt, std::string_view passwordKeyPrefix, std::string_view feedKey,
                             std::string_view storedPassword);

} // namespace tamsik
