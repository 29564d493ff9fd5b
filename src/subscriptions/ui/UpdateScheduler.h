#pragma once

#include <cstddef>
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
// second after start when the user asked for it), and the update of one folder. Their updates
// run strictly one after the other, each 100 ms after the one before has ended, while the window
// goes on working: other commands, dialogs and the other loop run between the steps. The loops
// therefore walk snapshots (of the keys, of each folder's children) and skip what was deleted
// meanwhile. A subscription whose server asked to be left alone for a while is skipped until then.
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

    // While UpdateAll or UpdateFolder walks the tree.
    bool isWalkingTree() const { return !m_walk.empty(); }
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
    void WalkOn();
    void VisitNextChild();
    void AfterWalkStep();
    void EndWalk();
    void CheckOn();
    void UpdateDueSubscription();
    void AfterCheckStep();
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
    bool m_walkUpdatesAll = false;
    // The periodic checks begin once the update of all subscriptions at start has ended.
    bool m_checksAfterWalk = false;
    QTimer m_walkPause; // the 100 ms before each child
    QTimer m_walkWait;  // 100 ms polls while an update runs

    std::vector<std::string> m_checkKeys;
    std::size_t m_checkNext = 0;
    std::string m_dueKey;
    bool m_checking = false;
    QTimer m_checkPause;
    QTimer m_checkWait;
};

} // namespace tamsik
