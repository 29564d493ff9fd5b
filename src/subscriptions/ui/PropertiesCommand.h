#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <QString>

class QWidget;

namespace tamsik {

class clsDES;
class FeedOnDisplay;
struct SubscriptionTables;

// The subscription selected in the tree when the properties are asked for.
struct SelectedSubscription {
    std::string key;
    std::string url;
    std::filesystem::path cacheFile;
};

// The command "proprietes": shows the properties of the feed on display in `frmProprietes`,
// modally over `owner`, and stores what the user applies into the tables.
//
// The interval, cache period and credentials are those of `selected`, and applying changes them,
// only when the feed on display is that subscription's cache file. Otherwise the feed on display
// belongs to no subscription, or to another one than the selected node (a feed opened from an
// address or a file, or a cache file that failed to load): the dialog shows the feed's own
// interval with nothing to change, since applying would have changed the selected node's entries
// for a feed they do not belong to. The address shown is the subscription's, or else the address
// box's text, where the feed came from.
void ShowProperties(QWidget& owner, const FeedOnDisplay& feed, const QString& addressBoxText,
                    const std::optional<SelectedSubscription>& selected, SubscriptionTables& tables,
                    clsDES& DESCrypt, std::string_view passwordKeyPrefix);

} // namespace tamsik
