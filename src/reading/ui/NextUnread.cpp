#include "reading/ui/NextUnread.h"

#include <cstddef>

#include <QString>
#include <QTreeWidgetItem>

#include "reading/ui/ItemList.h"
#include "subscriptions/ui/FavoritesTree.h"
#include "subscriptions/ui/SubscriptionTree.h"
#include "subscriptions/ui/TreeOrder.h"
#include "support/ui/CommandDispatch.h"
#include "support/ui/CommandKeys.h"

namespace tamsik {

NextUnread::NextUnread(QObject& owner, StatusLine statusLine, CommandDispatch& dispatch, ItemList& list,
                       SubscriptionTree& tree)
    : QObject(&owner)
    , m_status(statusLine)
    , m_dispatch(dispatch)
    , m_list(list)
    , m_tree(tree) {
    setObjectName("NextUnread");
    dispatch.on(command::kNextUnread, [this] { ShowNextUnread(); });
}

NextUnread::~NextUnread() {
    m_dispatch.on(command::kNextUnread, {});
}

void NextUnread::ShowNextUnread() {
    if (m_list.SelectNextUnread(false) || ShowNextSubscription() || m_list.SelectNextUnread(true)) {
        return;
    }
    m_status.setText(QStringLiteral("Aucun message non lu"));
}

bool NextUnread::ShowNextSubscription() {
    // A count kept from an earlier run may be more than the cache file holds: the show corrects
    // it, and the search goes on. Each subscription is tried once at most; the one listed comes
    // last, its items above the current one then being the next.
    QTreeWidgetItem* after = m_tree.listedNode();
    for (std::size_t tries = 0; tries < m_tree.dicNodes().size(); ++tries) {
        QTreeWidgetItem* next = NextSubscriptionWithUnread(m_tree.tvwFavoris(), after);
        if (next == nullptr) {
            return false;
        }
        m_tree.ChooseNode(next);
        if (m_tree.listedNode() == next && m_list.SelectNextUnread(true)) {
            return true;
        }
        after = next;
    }
    return false;
}

} // namespace tamsik
