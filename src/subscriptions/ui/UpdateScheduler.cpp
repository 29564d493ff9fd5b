#include "subscriptions/ui/UpdateScheduler.h"

#include <chrono>

#include <QAction>
#include <QTreeWidgetItem>

#include "subscriptions/core/UpdateSchedule.h"
#include "subscriptions/ui/FavoritesTree.h"
#include "subscriptions/ui/SubscriptionTree.h"
#include "subscriptions/ui/SubscriptionUpdater.h"
#include "support/ui/CommandDispatch.h"
#include "support/ui/CommandKeys.h"
#include "support/ui/CommandSet.h"
#include "support/ui/Pictures.h"

namespace tamsik {
namespace {

using namespace std::chrono_literals;

constexpr std::chrono::milliseconds kStartDelay = 1000ms;
constexpr std::chrono::milliseconds kCheckInterval = 60000ms;
constexpr std::chrono::milliseconds kPause = 100ms;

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
    for (QTimer* timer :
         {&m_timGlobalUpdate, &m_timUpdate, &m_walkPause, &m_walkWait, &m_checkPause, &m_checkWait}) {
        timer->setParent(this);
    }
    Prepare(m_timGlobalUpdate, "timGlobalUpdate", kStartDelay, true);
    Prepare(m_timUpdate, "timUpdate", kCheckInterval, true);
    Prepare(m_walkPause, "walkPause", kPause, true);
    Prepare(m_walkWait, "walkWait", kPause, false);
    Prepare(m_checkPause, "checkPause", kPause, true);
    Prepare(m_checkWait, "checkWait", kPause, false);
    connect(&m_timGlobalUpdate, &QTimer::timeout, this, &UpdateScheduler::timGlobalUpdate_Timer);
    connect(&m_timUpdate, &QTimer::timeout, this, &UpdateScheduler::timUpdate_Timer);
    connect(&m_walkPause, &QTimer::timeout, this, &UpdateScheduler::VisitNextChild);
    connect(&m_walkWait, &QTimer::timeout, this, &UpdateScheduler::AfterWalkStep);
    connect(&m_checkPause, &QTimer::timeout, this, &UpdateScheduler::UpdateDueSubscription);
    connect(&m_checkWait, &QTimer::timeout, this, &UpdateScheduler::AfterCheckStep);
    connect(&m_updater, &SubscriptionUpdater::folderUpdateRequested, this, &UpdateScheduler::UpdateFolder);
    m_dispatch.on(command::kUpdateAll, [this] { UpdateAll(); });
}

UpdateScheduler::~UpdateScheduler() {
    m_dispatch.on(command::kUpdateAll, {});
}

void UpdateScheduler::Start(bool updateAllAtStart) {
    if (updateAllAtStart) {
        m_timGlobalUpdate.start();
    } else {
        m_timUpdate.start();
    }
}

void UpdateScheduler::Stop() {
    for (QTimer* timer :
         {&m_timGlobalUpdate, &m_timUpdate, &m_walkPause, &m_walkWait, &m_checkPause, &m_checkWait}) {
        timer->stop();
    }
    m_walk.clear();
    m_checkKeys.clear();
    m_checking = false;
    m_checksAfterWalk = false;
    if (m_walkUpdatesAll) {
        m_walkUpdatesAll = false;
        m_updater.setUpdatingAll(false);
    }
}

void UpdateScheduler::timGlobalUpdate_Timer() {
    m_timGlobalUpdate.stop();
    // Without a connection at start nothing is updated, and the checks begin a minute later.
    m_checksAfterWalk = UpdateAll();
    if (!m_checksAfterWalk) {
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
    m_walk.push_back({ChildKeys(folder), 0});
    WalkOn();
    return true;
}

// The next child of the innermost folder, once the 100 ms pause before it is over. A folder whose
// children are all done ends as a child of its parent does: the parent waits for any update
// still running before its next child.
void UpdateScheduler::WalkOn() {
    if (m_walk.empty()) {
        return;
    }
    if (m_walk.back().next < m_walk.back().keys.size()) {
        m_walkPause.start();
        return;
    }
    m_walk.pop_back();
    if (m_walk.empty()) {
        EndWalk();
    } else {
        AfterWalkStep();
    }
}

void UpdateScheduler::VisitNextChild() {
    if (m_walk.empty()) {
        return;
    }
    WalkFrame& frame = m_walk.back();
    const QString key = frame.keys[frame.next++];
    QTreeWidgetItem* child = NodeOfKey(key);
    if (FavoritesTree::IsNode(child, ListPicture::Folder)) {
        m_walk.push_back({ChildKeys(child), 0});
        WalkOn();
        return;
    }
    if (FavoritesTree::IsNode(child, ListPicture::Subscription) &&
        !m_updater.postponements().IsPostponed(key.toStdString(), Now())) {
        m_updater.UpdateFeed(child);
    }
    AfterWalkStep();
}

void UpdateScheduler::AfterWalkStep() {
    if (m_updater.isUpdating()) {
        if (!m_walkWait.isActive()) {
            m_walkWait.start();
        }
        return;
    }
    m_walkWait.stop();
    WalkOn();
}

void UpdateScheduler::EndWalk() {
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
    CheckOn();
}

void UpdateScheduler::CheckOn() {
    while (m_checkNext < m_checkKeys.size()) {
        const std::string& key = m_checkKeys[m_checkNext++];
        if (IsSubscriptionDue(m_tree.tables(), key, Now(), m_updater.postponements())) {
            m_dueKey = key;
            m_checkPause.start();
            return;
        }
    }
    EndCheck();
}

void UpdateScheduler::UpdateDueSubscription() {
    // Deleted during the pause: nothing to update.
    if (QTreeWidgetItem* const* node = m_tree.dicNodes().Find(m_dueKey)) {
        m_updater.UpdateFeed(*node);
    }
    AfterCheckStep();
}

void UpdateScheduler::AfterCheckStep() {
    if (m_updater.isUpdating()) {
        if (!m_checkWait.isActive()) {
            m_checkWait.start();
        }
        return;
    }
    m_checkWait.stop();
    CheckOn();
}

// However long the updates took, the next check comes a minute after this one ended.
void UpdateScheduler::EndCheck() {
    m_checkKeys.clear();
    m_checking = false;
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

QTreeWidgetItem* UpdateScheduler::NodeOfKey(const QString& key) const {
    QTreeWidgetItem* root = m_tree.rootNode();
    return root != nullptr ? FindKey(root, key) : nullptr;
}

} // namespace tamsik
