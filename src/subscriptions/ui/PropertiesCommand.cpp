#include "subscriptions/ui/PropertiesCommand.h"

#include <cstdint>
#include <string>
#include <utility>

#include <QLineEdit>

#include "subscriptions/core/FeedProperties.h"
#include "subscriptions/core/SubscriptionNode.h"
#include "subscriptions/core/SubscriptionPassword.h"
#include "subscriptions/core/SubscriptionTables.h"
#include "subscriptions/ui/FeedOnDisplay.h"
#include "subscriptions/ui/frmProprietes.h"
#include "support/ui/UpDownButtons.h"

namespace tamsik {
namespace {

// The cache period as a 16-bit number of days. A value edited by hand into something else
// shows as the period a new subscription gets.
std::int16_t CachePeriodOf(const std::string& stored) {
    bool number = false;
    const short period = QString::fromStdString(stored).trimmed().toShort(&number);
    return number ? period : QString::fromUtf8(subscription_file::kDefaultCache).toShort();
}

// The entries of the subscription `key` as the dialog shows them.
FeedProperties SubscriptionProperties(FeedProperties properties, const std::string& key,
                                      const SubscriptionTables& tables, clsDES& DESCrypt,
                                      std::string_view passwordKeyPrefix) {
    properties.interval = tables.updatettl.Get(key).value_or("");
    properties.cachePeriod = CachePeriodOf(tables.updatecache.Get(key).value_or(""));
    if (const std::string* username = tables.usernames.Find(key)) {
        properties.credentials =
            FeedCredentials{*username, DecipherPassword(DESCrypt, passwordKeyPrefix, key,
                                                        tables.passwords.Get(key).value_or(""))};
    }
    return properties;
}

// A replaced entry moves to the end of its table, which the scheduler walks in order.
void Apply(const AppliedProperties& values, const std::string& key, SubscriptionTables& tables,
           clsDES& DESCrypt, std::string_view passwordKeyPrefix) {
    tables.updatettl.Set(key, values.interval);
    if (values.cachePeriod) {
        tables.updatecache.Set(key, *values.cachePeriod);
    }
    // The next update runs the expiry pass again, with the new period.
    tables.havecache.Set(key, "0");
    if (!values.credentials) {
        return;
    }
    if (tables.usernames.Contains(key)) {
        tables.usernames.Set(key, values.credentials->username);
    }
    if (tables.passwords.Contains(key)) {
        tables.passwords.Set(
            key, EncipherPassword(DESCrypt, passwordKeyPrefix, key, values.credentials->password));
    }
}

} // namespace

void ShowProperties(QWidget& owner, const FeedOnDisplay& feed, const QString& addressBoxText,
                    const std::optional<SelectedSubscription>& selected, SubscriptionTables& tables,
                    clsDES& DESCrypt, std::string_view passwordKeyPrefix) {
    if (!feed.m_cCurrentFeed.isLoaded()) {
        return;
    }
    const bool ofSubscription = !feed.m_bUnsubscribed && selected &&
                                tables.updatettl.Contains(selected->key) &&
                                feed.m_cCurrentFeed.path() == selected->cacheFile;
    FeedProperties properties = PropertiesOfFeed(feed.m_cCurrentFeed);
    properties.url = addressBoxText.toStdString();
    if (ofSubscription) {
        properties =
            SubscriptionProperties(std::move(properties), selected->key, tables, DESCrypt, passwordKeyPrefix);
        properties.url = selected->url;
    }

    frmProprietes dialog(properties, &owner);
    if (ofSubscription) {
        const std::string key = selected->key;
        QObject::connect(
            &dialog, &frmProprietes::applied,
            [&tables, &DESCrypt, prefix = std::string(passwordKeyPrefix),
             key](const AppliedProperties& values) { Apply(values, key, tables, DESCrypt, prefix); });
    } else {
        // Nothing to apply to: the interval is shown, not offered for editing, so "Appliquer"
        // stays disabled.
        dialog.txtMaj()->setReadOnly(true);
        dialog.UpDown1()->setEnabled(false);
    }
    dialog.exec();
}

} // namespace tamsik
