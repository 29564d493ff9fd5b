#pragma once

#include <QObject>

#include "support/ui/StatusLine.h"

namespace tamsik {

class CommandDispatch;
class ItemList;
class SubscriptionTree;

// "Message non lu suivant": the next unread item below the current one in the list's order; at
// the end of the list, the first unread item of the next subscription in the tree's order whose
// count says it has some (going round from the top of the tree), then any unread item above the
// current one; else "Aucun message non lu" in the status bar.
//
// Registers the command "mnuNonLuSuivant" and empties it when destroyed. A child of `owner`;
// `dispatch`, `list` and `tree` outlive it.
class NextUnread : public QObject {
    Q_OBJECT
public:
    NextUnread(QObject& owner, StatusLine statusLine, CommandDispatch& dispatch, ItemList& list,
               SubscriptionTree& tree);
    ~NextUnread() override;

    void ShowNextUnread();

private:
    // The first unread item of the next subscription with unread items; false when there is none.
    bool ShowNextSubscription();

    StatusLine m_status;
    CommandDispatch& m_dispatch;
    ItemList& m_list;
    SubscriptionTree& m_tree;
};

} // namespace tamsik
