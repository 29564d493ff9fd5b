#include "subscriptions/ui/TreeOrder.h"

#include <algorithm>
#include <cstddef>

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "subscriptions/ui/FavoritesTree.h"

namespace tamsik {

bool IsSubscriptionNode(const QTreeWidgetItem* node) {
    return FavoritesTree::IsNode(node, ListPicture::Subscription) ||
           FavoritesTree::IsNode(node, ListPicture::SubscriptionUpdating);
}

std::vector<QTreeWidgetItem*> SubscriptionsUnder(QTreeWidgetItem* node) {
    std::vector<QTreeWidgetItem*> subscriptions;
    if (node == nullptr) {
        return subscriptions;
    }
    if (IsSubscriptionNode(node)) {
        subscriptions.push_back(node);
        return subscriptions;
    }
    // A walk with a list of nodes still to visit: a tree nested deep in a hand-edited feeds.xml
    // cannot run the stack out.
    std::vector<QTreeWidgetItem*> waiting{node};
    while (!waiting.empty()) {
        QTreeWidgetItem* folder = waiting.back();
        waiting.pop_back();
        // Children pushed last first, so that the first is visited next.
        for (int i = folder->childCount() - 1; i >= 0; --i) {
            waiting.push_back(folder->child(i));
        }
        if (folder != node && IsSubscriptionNode(folder)) {
            subscriptions.push_back(folder);
        }
    }
    return subscriptions;
}

QTreeWidgetItem* NextSubscriptionWithUnread(QTreeWidget& tree, const QTreeWidgetItem* after) {
    // Every node as the tree shows them, top to bottom, closed folders included: `after` may be
    // a folder, whose next subscription is the first below it.
    std::vector<QTreeWidgetItem*> order;
    for (QTreeWidgetItemIterator it(&tree); *it != nullptr; ++it) {
        order.push_back(*it);
    }
    const auto found = std::find(order.begin(), order.end(), after);
    const std::size_t start = found == order.end() ? 0 : static_cast<std::size_t>(found - order.begin()) + 1;
    for (std::size_t step = 0; step < order.size(); ++step) {
        QTreeWidgetItem* candidate = order[(start + step) % order.size()];
        if (candidate != after && IsSubscriptionNode(candidate) && FavoritesTree::NodeUnread(candidate) > 0) {
            return candidate;
        }
    }
    return nullptr;
}

} // namespace tamsik
