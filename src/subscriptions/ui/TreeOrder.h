#pragma once

#include <vector>

class QTreeWidget;
class QTreeWidgetItem;

namespace tamsik {

// A subscription node, being updated or not: one being updated still belongs to its folder.
bool IsSubscriptionNode(const QTreeWidgetItem* node);

// The subscriptions of `node` in the order the tree shows them: the node itself when it is one,
// else every subscription it holds, at any depth. None for no node.
std::vector<QTreeWidgetItem*> SubscriptionsUnder(QTreeWidgetItem* node);

// The first subscription after `after` (a subscription or a folder) in the tree's order whose
// count says it holds unread items, going on from the top of the tree once the end is reached;
// `after` itself is never the answer. From the top for no node; null when there is none.
QTreeWidgetItem* NextSubscriptionWithUnread(QTreeWidget& tree, const QTreeWidgetItem* after);

} // namespace tamsik
