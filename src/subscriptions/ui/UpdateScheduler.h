#pragma once

#include <cstddef>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <QObject>
#include <QString>
#include <QTimer>

class QTreeWidgetItem;

namespace tamsik {

class CommandDispatch;
class CommandSet;
class SubscriptionTree;
class SubscriptionUpdater;

// When subscriptions are updated: the once-a-minute check `timUpdate` of every subscription's
// interval, the update of all subscriptions (the command "mnuMajAll", and `timGlobalUpdate` one
// second after start when the user asked for it), and the update of one folder. Their
// subscriptions go to the updater's updates in turn, which download a few ahead, side by side,
// and merge them one after the other in the order given, while the window goes on working: other
// commands, dialogs and the other loop run between the steps. The loops therefore walk snapshots
// (of the keys, of each folder's children, taken when the walk reaches them) and skip what was
// deleted meanwhile. The walk gives its subscriptions before the check does. The synchronisation
// account's subscriptions are never given: a walk that meets the account's folder or a node in it,
// or a check that finds one of its subscriptions due, asks the updater for a synchronisation once,
// when it ends; a due one counts as updated then, so that the next checks do not ask again before
// its interval has passed. A subscription whose
// server asked to be left alone for a while is skipped until then, and one being updated already.
//
// Registers "mnuMajAll" and empties it when destroyed. Owns its timers and is a child of the
// main window `owner`; `commands`, `dispatch`, `tree` and `updater` outlive it.
class UpdateScheduler : public QObject {
    Q_OBJECT
public:
    UpdateScheduler(QObject& owner, CommandSet& commands, CommandDispatch& dispatch, SubscriptionTree& tree,
                    SubscriptionUpdater& updater);
    ~UpdateScheduler() override;

    // At the end of the main window's load: the update of all subscriptions one second later,
    // or else the periodic checks a minute later.
    void Start(bool updateAllAtStart);
    // At shutdown: no timer fires and no loop goes on any more.
    void Stop();

    // Updates every subscription of the tree in its order. False, doing nothing, without a
    // connection or while the update of all subscriptions or of a folder runs.
    bool UpdateAll();
    // Updates the subscriptions under `folder`, depth first. False, doing nothing, for a node
    // that is not a folder or while the update of all subscriptions or of a folder runs.
    bool UpdateFolder(QTreeWidgetItem* folder);

    // While UpdateAll or UpdateFolder walks the tree, until the last update it gave has ended.
    bool isWalkingTree() const { return m_walking; }
    // While the periodic check works through its keys; `timUpdate` is off then.
    bool isChecking() const { return m_checking; }

    QTimer* timGlobalUpdate() { return &m_timGlobalUpdate; }
    QTimer* timUpdate() { return &m_timUpdate; }

signals:
    // The walk of UpdateAll or UpdateFolder has ended.
    void treeWalkEnded();
    // The periodic check has gone through its keys and `timUpdate` runs again.
    void periodicCheckEnded();

private:
    // One folder's children as they were when its turn came, by key, and the next one to visit.
    struct WalkFrame {
        std::vector<QString> keys;
        std::size_t next = 0;
    };

    void timGlobalUpdate_Timer();
    void timUpdate_Timer();
    bool StartWalk(QTreeWidgetItem* folder);
    // The updater's source of updates in turn: the walk's next subscription, else the check's.
    QTreeWidgetItem* NextInTurn();
    QTreeWidgetItem* NextOfWalk();
    QTreeWidgetItem* NextDue();
    // Whether a subscription may be given: not being updated, not postponed, not given already.
    bool MayUpdate(const QTreeWidgetItem* node, const std::string& key) const;
    void TurnEnded(const QString& key);
    // Ends the loops that have given all they had and whose updates have all ended.
    void EndFinishedLoops();
    void EndWalk();
    void EndCheck();
    void StartPeriodicChecks();
    void SetRefreshEnabled(bool enabled);
    // The node of `key` anywhere in the tree, or null once it was deleted.
    QTreeWidgetItem* NodeOfKey(const QString& key) const;

    CommandSet& m_commands;
    CommandDispatch& m_dispatch;
    SubscriptionTree& m_tree;
    SubscriptionUpdater& m_updater;

    QTimer m_timGlobalUpdate;
    QTimer m_timUpdate;

    // UpdateAll or UpdateFolder: the folders entered, innermost last.
    std::vector<WalkFrame> m_walk;
    bool m_walking = false;
    bool m_walkUpdatesAll = false;
    // The loops met the account's nodes: each asks for a synchronisation as it ends.
    bool m_walkMetAccount = false;
    bool m_checkMetAccount = false;
    // The periodic checks begin once the update of all subscriptions at start has ended.
    bool m_checksAfterWalk = false;
    // The keys each loop gave whose update has not ended yet.
    std::set<std::string, std::less<>> m_walkGiven;
    std::set<std::string, std::less<>> m_checkGiven;

    std::vector<std::string> m_checkKeys;
    std::size_t m_checkNext = 0;
    bool m_checking = false;
};

} // namespace tamsik
