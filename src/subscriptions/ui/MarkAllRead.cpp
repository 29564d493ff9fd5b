#include "subscriptions/ui/MarkAllRead.h"

#include <algorithm>
#include <utility>

#include <QString>
#include <QTimer>
#include <QTreeWidgetItem>

#include "subscriptions/core/FeedDocument.h"
#include "subscriptions/core/SubscriptionCacheFile.h"
#include "subscriptions/core/UnreadCount.h"
#include "subscriptions/ui/FavoritesTree.h"
#include "subscriptions/ui/FeedOnDisplay.h"
#include "subscriptions/ui/SubscriptionTree.h"
#include "subscriptions/ui/TreeOrder.h"
#include "support/ui/CommandDispatch.h"
#include "support/ui/CommandKeys.h"
#include "support/ui/FilePaths.h"

namespace tamsik {

MarkAllRead::MarkAllRead(QObject& owner, StatusLine statusLine, CommandDispatch& dispatch,
                         FeedOnDisplay& feed, SubscriptionTree& tree, std::filesystem::path dataDirectory)
    : QObject(&owner)
    , m_status(statusLine)
    , m_dispatch(dispatch)
    , m_feed(feed)
    , m_tree(tree)
    , m_dataDirectory(std::move(dataDirectory)) {
    setObjectName("MarkAllRead");
    dispatch.on(command::kMarkAllRead, [this] { Mark(m_tree.selectedNode()); });
}

MarkAllRead::~MarkAllRead() {
    m_dispatch.on(command::kMarkAllRead, {});
}

void MarkAllRead::Mark(QTreeWidgetItem* node) {
    const bool idle = m_waiting.empty();
    for (const QTreeWidgetItem* subscription : SubscriptionsUnder(node)) {
        std::string key = FavoritesTree::NodeKey(subscription).toStdString();
        if (std::find(m_waiting.begin(), m_waiting.end(), key) != m_waiting.end()) {
            continue;
        }
        // The feed on display goes first, marked before the command returns: the list shows it.
        if (OnDisplay(key)) {
            m_waiting.push_front(std::move(key));
        } else {
            m_waiting.push_back(std::move(key));
        }
    }
    if (idle && !m_waiting.empty()) {
        MarkNext();
    }
}

bool MarkAllRead::OnDisplay(const std::string& key) const {
    const FeedDocument& shown = m_feed.m_cCurrentFeed;
    return shown.isLoaded() && !m_feed.m_bFromTempFile &&
           SamePath(shown.path(), CacheFilePath(m_dataDirectory, key));
}

void MarkAllRead::MarkNext() {
    if (m_waiting.empty()) {
        return;
    }
    const std::string key = std::move(m_waiting.front());
    m_waiting.pop_front();
    MarkSubscription(key);
    if (m_waiting.empty()) {
        emit finished();
    } else {
        QTimer::singleShot(0, this, &MarkAllRead::MarkNext);
    }
}

void MarkAllRead::MarkSubscription(const std::string& key) {
    QTreeWidgetItem* const* node = m_tree.dicNodes().Find(key);
    if (node == nullptr) {
        return; // deleted while it waited
    }
    if (OnDisplay(key)) {
        m_feed.markAllRead();
        m_tree.ShowUnread(key, CountUnread(m_feed.m_cCurrentFeed));
        return;
    }
    FeedDocument cache;
    if (cache.load(CacheFilePath(m_dataDirectory, key)) != FeedLoad::Loaded) {
        return;
    }
    const int unread = CountUnread(cache);
    const int marked = MarkEveryItemRead(cache);
    if (marked > 0 && !cache.save()) {
        // Written whole or not at all: the file keeps the items it had unread.
        m_status.setText(QStringLiteral("Les messages de « %1 » n'ont pas pu être marqués comme lus.")
                             .arg(FavoritesTree::NodeName(*node)));
        m_tree.ShowUnread(key, unread);
        return;
    }
    m_tree.ShowUnread(key, 0);
    if (marked > 0) {
        emit cacheFileMarked(key);
    }
}

} // namespace tamsik
