/*
 * Feeds the updater from two loops that it pulls from through NextInTurn: a depth-first walk of a
 * folder and the periodic check's pass over its keys. Starting a loop only fills its state and
 * calls UpdateInTurn; the updater then asks for one subscription at a time. Each key given stays
 * in m_walkGiven or m_checkGiven until TurnEnded, and EndFinishedLoops closes a loop once its
 * source is exhausted and its set is empty. The timer of the checks is single-shot, so they go on
 * only because EndCheck arms it again.
 */
#include "subscriptions/ui/UpdateScheduler.h"

#include <chrono>

#include <QAction>
#include <QPointer>
#include <QTreeWidgetItem>

#include "subscriptions/core/UpdateSchedule.h"
#include "subscriptions/ui/FavoritesTree.h"
#include "subscriptions/ui/SubscriptionTree.h"
#include "subscriptions/ui/SubscriptionUpdater.h"
#include "support/core/GeneralDate.h"
#include "support/core/modTimeZone.h"
#include "support/ui/CommandDispatch.h"
#include "support/ui/CommandKeys.h"
#include "support/ui/CommandSet.h"
#include "support/ui/Pictures.h"

namespace tamsik {
namespace {

using namespace std::chrono_literals;

constexpr std::chrono::milliseconds kStartDelay = 1000ms;
constexpr std::chrono::milliseconds kCheckInterval = 60000ms;

// Keys rather than nodes, so that a snapshot survives the deletion of what it lists.
std::vector<QString> ChildKeys(const QTreeWidgetItem* node) {
    std::vector<QString> keys;
    keys.reserve(static_cast<std::size_t>(node->childCount()));
    for (int i = 0; i < node->childCount(); ++i) {
        keys.push_back(FavoritesTree::NodeKey(node->child(i)));
    }
    return keys;
}

QTreeWidgetItem* FindKey(QTreeWidgetItem* node, const QString& key) {
    if (FavoritesTree::NodeKey(node) == key) {
        return node;
    }
    for (int i = 0; i < node->childCount(); ++i) {
        if (QTreeWidgetItem* found = FindKey(node->child(i), key)) {
            return found;
        }
    }
    return nullptr;
}

std::chrono::sys_seconds Now() {
    return std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
}

void Prepare(QTimer& timer, const char* name, std::chrono::milliseconds interval, bool singleShot) {
    timer.setObjectName(QLatin1String(name));
    timer.setInterval(interval);
    timer.setSingleShot(singleShot);
}

} // namespace

UpdateScheduler::UpdateScheduler(QObject& owner, CommandSet& commands, CommandDispatch& dispatch,
                                 SubscriptionTree& tree, SubscriptionUpdater& updater)
    : QObject(&owner)
    , m_commands(commands)
    , m_dispatch(dispatch)
    , m_tree(tree)
    , m_updater(updater) {
    setObjectName(QStringLiteral("UpdateScheduler"));
    // Each timer is a member and also a child: it is destroyed with the members, which takes it
    // off the child list before QObject's destructor deletes the children.
    for (QTimer* timer : {&m_timGlobalUpdate, &m_timUpdate}) {
        timer->setParent(this);
    }
    Prepare(m_timGlobalUpdate, "timGlobalUpdate", kStartDelay, true);
    Prepare(m_timUpdate, "timUpdate", kCheckInterval, true);
    connect(&m_timGlobalUpdate, &QTimer::timeout, this, &UpdateScheduler::timGlobalUpdate_Timer);
    connect(&m_timUpdate, &QTimer::timeout, this, &UpdateScheduler::timUpdate_Timer);
    connect(&m_updater, &SubscriptionUpdater::folderUpdateRequested, this, &UpdateScheduler::UpdateFolder);
    connect(&m_updater, &SubscriptionUpdater::updateEnded, this,
            [this](const QString& key, int) { TurnEnded(key); });
    connect(&m_updater, &SubscriptionUpdater::passedOver, this, &UpdateScheduler::TurnEnded);
    connect(&m_updater, &SubscriptionUpdater::updatesInTurnSettled, this, &UpdateScheduler::EndFinishedLoops);
    // The updater goes first when the window's children are destroyed, but need not.
    m_updater.setNextInTurn([scheduler = QPointer<UpdateScheduler>(this)] {
        return scheduler != nullptr ? scheduler->NextInTurn() : nullptr;
    });
    m_dispatch.on(command::kUpdateAll, [this] { UpdateAll(); });
}

// The registered handler captures `this`, so it must not outlast the scheduler.
UpdateScheduler::~UpdateScheduler() {
    m_dispatch.on(command::kUpdateAll, {});
}

// Starts one timer only: with the update at start, the periodic checks wait until EndWalk or a
// refused UpdateAll arms theirs.
void UpdateScheduler::Start(bool updateAllAtStart) {
    if (updateAllAtStart) {
        m_timGlobalUpdate.start();
    } else {
        m_timUpdate.start();
    }
}

// Drops both loops without EndWalk or EndCheck, so no synchronisation is asked for, no end signal
// is sent and no timer is armed again.
void UpdateScheduler::Stop() {
    for (QTimer* timer : {&m_timGlobalUpdate, &m_timUpdate}) {
        timer->stop();
    }
    m_walk.clear();
    m_walking = false;
    m_walkGiven.clear();
    m_checkKeys.clear();
    m_checkGiven.clear();
    m_checking = false;
    m_checksAfterWalk = false;
    m_walkMetAccount = false;
    m_checkMetAccount = false;
    if (m_walkUpdatesAll) {
        m_walkUpdatesAll = false;
        m_updater.setUpdatingAll(false);
    }
}

void UpdateScheduler::timGlobalUpdate_Timer() {
    m_timGlobalUpdate.stop();
    // Set first: a walk with nothing to update ends within UpdateAll.
    m_checksAfterWalk = true;
    // Without a connection at start nothing is updated, and the checks begin a minute later.
    if (!UpdateAll()) {
        m_checksAfterWalk = false;
        StartPeriodicChecks();
    }
}

// --- The walk of a folder -----------------------------------------------------------------------

bool UpdateScheduler::UpdateAll() {
    if (!m_updater.isConnected() || m_updater.isUpdatingAll() || isWalkingTree()) {
        return false;
    }
    QTreeWidgetItem* root = m_tree.rootNode();
    if (root == nullptr) {
        return false;
    }
    // All three are set before StartWalk, because EndWalk can run within it and undoes them.
    m_updater.setUpdatingAll(true);
    m_walkUpdatesAll = true;
    SetRefreshEnabled(false);
    return StartWalk(root);
}

bool UpdateScheduler::UpdateFolder(QTreeWidgetItem* folder) {
    if (!FavoritesTree::IsNode(folder, ListPicture::Folder) || isWalkingTree()) {
        return false;
    }
    return StartWalk(folder);
}

bool UpdateScheduler::StartWalk(QTreeWidgetItem* folder) {
    m_walkMetAccount = false;
    m_walk.push_back({ChildKeys(folder), 0});
    // Set before UpdateInTurn, which may pull from NextInTurn and even end the walk before it
    // returns.
    m_walking = true;
    m_updater.UpdateInTurn();
    return true;
}

// The walk comes first, so a due key is looked for only when the walk has nothing to give at that
// moment. The key joins the set of the loop that gave it, which keeps that loop open until the
// update ends.
QTreeWidgetItem* UpdateScheduler::NextInTurn() {
    if (QTreeWidgetItem* node = NextOfWalk()) {
        m_walkGiven.insert(FavoritesTree::NodeKey(node).toStdString());
        return node;
    }
    if (QTreeWidgetItem* node = NextDue()) {
        m_checkGiven.insert(FavoritesTree::NodeKey(node).toStdString());
        return node;
    }
    return nullptr;
}

// The next subscription of the innermost folder, depth first. A folder's children are the ones
// it had when the walk came to it.
QTreeWidgetItem* UpdateScheduler::NextOfWalk() {
    while (!m_walk.empty()) {
        // `frame` refers into m_walk and the push_back below may invalidate it, so the index moves
        // on and the key is copied out before that. For a folder holding a, a subfolder with b and
        // c, then d, the order given is a, b, c, d.
        WalkFrame& frame = m_walk.back();
        if (frame.next == frame.keys.size()) {
            m_walk.pop_back();
            continue;
        }
        const QString key = frame.keys[frame.next++];
        QTreeWidgetItem* child = NodeOfKey(key);
        // The account is tested before the folder case, so the walk does not enter its folder. A
        // child deleted since the snapshot is null here, and each of these tests has to cope with
        // that.
        if (FavoritesTree::InSyncAccount(child)) {
            m_walkMetAccount = true;
        } else if (FavoritesTree::IsNode(child, ListPicture::Folder)) {
            m_walk.push_back({ChildKeys(child), 0});
        } else if (MayUpdate(child, key.toStdString())) {
            return child;
        }
    }
    return nullptr;
}

// Both sets are consulted, so a subscription that one loop has given is not given by the other
// before its update ends.
bool UpdateScheduler::MayUpdate(const QTreeWidgetItem* node, const std::string& key) const {
    // Offline, the loops go through their subscriptions without updating any, as the updater
    // refuses each one.
    return FavoritesTree::IsNode(node, ListPicture::Subscription) && m_updater.isConnected() &&
           !m_updater.postponements().IsPostponed(key, Now()) && !m_walkGiven.contains(key) &&
           !m_checkGiven.contains(key);
}

// Called for updates that ended and for those passed over, whichever loop gave them; erasing a key
// that a set does not hold does nothing.
void UpdateScheduler::TurnEnded(const QString& key) {
    m_walkGiven.erase(key.toStdString());
    m_checkGiven.erase(key.toStdString());
}

void UpdateScheduler::EndFinishedLoops() {
    // The last frame is popped only when NextOfWalk is asked again after its last child, so a walk
    // ends only once the updater has asked and got nothing more from it.
    if (m_walking && m_walk.empty() && m_walkGiven.empty()) {
        EndWalk();
    }
    if (m_checking && m_checkNext == m_checkKeys.size() && m_checkGiven.empty()) {
        EndCheck();
    }
}

void UpdateScheduler::EndWalk() {
    // Cleared first, so that a receiver of treeWalkEnded can start another walk.
    m_walking = false;
    if (m_walkMetAccount) {
        m_walkMetAccount = false;
        m_updater.RequestSync();
    }
    if (m_walkUpdatesAll) {
        m_walkUpdatesAll = false;
        m_updater.setUpdatingAll(false);
        SetRefreshEnabled(true);
    }
    emit treeWalkEnded();
    if (m_checksAfterWalk) {
        m_checksAfterWalk = false;
        StartPeriodicChecks();
    }
}

// --- The periodic check -------------------------------------------------------------------------

void UpdateScheduler::timUpdate_Timer() {
    m_timUpdate.stop();
    // The table's order: feeds.xml's at load, then as subscriptions were added or changed.
    m_checkKeys = m_tree.tables().updatettl.Keys();
    m_checkNext = 0;
    m_checking = true;
    m_updater.UpdateInTurn();
}

// Whether a key is due is asked when its turn comes, so that an update of all subscriptions
// running meanwhile makes the ones it updated not due any more.
QTreeWidgetItem* UpdateScheduler::NextDue() {
    while (m_checking && m_checkNext < m_checkKeys.size()) {
        // The index moves on before any test, so a check looks at each key once, whatever comes of
        // it.
        const std::string& key = m_checkKeys[m_checkNext++];
        if (!IsSubscriptionDue(m_tree.tables(), key, Now(), m_updater.postponements())) {
            continue;
        }
        if (QTreeWidgetItem* const* node = m_tree.dicNodes().Find(key);
            node != nullptr && FavoritesTree::InSyncAccount(*node)) {
            m_checkMetAccount = true;
            m_tree.tables().updatedate.Set(key, FormatGeneralDate(modTimeZone::LocalNow()));
            continue;
        }
        // A due key that MayUpdate refuses is skipped with its date unchanged, so a later check
        // can find it due again.
        if (QTreeWidgetItem* const* node = m_tree.dicNodes().Find(key);
            node != nullptr && MayUpdate(*node, key)) {
            return *node;
        }
    }
    return nullptr;
}

// However long the updates took, the next check comes a minute after this one ended.
void UpdateScheduler::EndCheck() {
    if (m_checkMetAccount) {
        m_checkMetAccount = false;
        m_updater.RequestSync();
    }
    m_checkKeys.clear();
    m_checkNext = 0;
    m_checking = false;
    // The state is reset and the timer armed before the signal, so a receiver sees isChecking
    // false and `timUpdate` running.
    StartPeriodicChecks();
    emit periodicCheckEnded();
}

void UpdateScheduler::StartPeriodicChecks() {
    m_timUpdate.start(kCheckInterval);
}

void UpdateScheduler::SetRefreshEnabled(bool enabled) {
    if (QAction* refresh = m_commands.action(command::kRefresh)) {
        refresh->setEnabled(enabled);
    }
}

// Searches from the root each time, so the walk keeps no node pointer between steps, at the cost
// of a pass over the tree per child.
QTreeWidgetItem* UpdateScheduler::NodeOfKey(const QString& key) const {
    QTreeWidgetItem* root = m_tree.rootNode();
    return root != nullptr ? FindKey(root, key) : nullptr;
}

} // namespace tamsik
