/*
 * Enciphers and deciphers the stored feed passwords, with both directions building their key
 * through PasswordKey so that they can't drift apart.
 */
#include "subscriptions/core/SubscriptionPassword.h"

#include "support/core/clsDES.h"

namespace tamsik {

// Plain joining: prefix "P" and feed key "12" give "P12". A changed prefix or feed key makes
// passwords stored earlier undecipherable.
std::string PasswordKey(std::string_view passwordKeyPrefix, std::string_view feedKey) {
    std::string key(passwordKeyPrefix);
    key += feedKey;
    return key;
}

std::string EncipherPassword(clsDES& DESCrypt, std::string_view passwordKeyPrefix, std::string_view feedKey,
                             std::string_view password) {
    return DESCrypt.EncryptString(password, PasswordKey(passwordKeyPrefix, feedKey), true);
}

std::string DecipherPassword(clsDES& DESCrypt, std::string_view passwordKeyPrefix, std::string_view feedKey,
                             std::string_view storedPassword) {
    return DESCrypt.DecryptString(storedPassword, PasswordKey(passwordKeyPrefix, feedKey), true);
}

} // namespace tamsik
