#pragma once

#include <deque>
#include <filesystem>
#include <string>

#include <QObject>

#include "support/ui/StatusLine.h"

class QTreeWidgetItem;

namespace tamsik {

class CommandDispatch;
class FeedOnDisplay;
class SubscriptionTree;

// "Tout marquer comme lu" on a node of the tree: every item of a subscription, or of every
// subscription a folder (or the root) holds at any depth, marked read. The feed on display, shown
// or kept loaded behind a folder, is marked where it is, so that its next save keeps the marks;
// the other cache files are loaded, marked and saved one a turn of the event loop, so that the
// window answers all the while. Each subscription's count follows as its file is written; a
// cache file that cannot be read is left alone (there is nothing in it to mark), one that cannot
// be written is named in the status bar.
//
// Registers the command "mnuToutMarquerLu", for the tree's current node, and empties it when
// destroyed. A child of `owner`; `dispatch`, `feed` and `tree` outlive it.
class MarkAllRead : public QObject {
    Q_OBJECT
public:
    MarkAllRead(QObject& owner, StatusLine statusLine, CommandDispatch& dispatch, FeedOnDisplay& feed,
                SubscriptionTree& tree, std::filesystem::path dataDirectory);
    ~MarkAllRead() override;

    // Queues the subscriptions of `node` behind those still waiting and returns at once.
    void Mark(QTreeWidgetItem* node);
    // Whether subscriptions are still waiting to be marked.
    bool isMarking() const { return !m_waiting.empty(); }

signals:
    // The last subscription waiting was marked.
    void finished();
    // Items of the subscription `key`, not the feed on display, were marked read in its cache
    // file and the file written (the feed on display reports its marks itself).
    void cacheFileMarked(const std::string& key);

private:
    void MarkNext();
    void MarkSubscription(const std::string& key);
    // Whether the feed on display is this subscription's cache file.
    bool OnDisplay(const std::string& key) const;

    StatusLine m_status;
    CommandDispatch& m_dispatch;
    FeedOnDisplay& m_feed;
    SubscriptionTree& m_tree;
    std::filesystem::path m_dataDirectory;
    // By key: a subscription deleted while it waits is passed over.
    std::deque<std::string> m_waiting;
};

} // namespace tamsik
