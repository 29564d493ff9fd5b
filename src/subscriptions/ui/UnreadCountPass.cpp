#include "subscriptions/ui/UnreadCountPass.h"

#include <QMetaObject>
#include <libxml/parser.h>

#include "subscriptions/core/FeedDocument.h"
#include "subscriptions/core/UnreadCount.h"

namespace tamsik {

UnreadCountPass::UnreadCountPass(CacheFiles files, QObject* parent)
    : QObject(parent) {
    // libxml2 sets up its globals on the first parse; that must not happen on two threads at once.
    xmlInitParser();
    m_thread = std::thread([this, files = std::move(files)] { Run(files); });
}

UnreadCountPass::~UnreadCountPass() {
    m_stopping = true;
    m_thread.join();
}

void UnreadCountPass::Run(const CacheFiles& files) {
    for (const auto& [key, path] : files) {
        if (m_stopping) {
            return;
        }
        FeedDocument cache;
        if (cache.load(path) != FeedLoad::Loaded) {
            continue;
        }
        const int unread = CountUnread(cache);
        // Queued to this object: Qt drops what is still waiting once it is destroyed.
        QMetaObject::invokeMethod(
            this, [this, key = QString::fromStdString(key), unread] { emit counted(key, unread); },
            Qt::QueuedConnection);
    }
    QMetaObject::invokeMethod(
        this, [this] { emit finished(); }, Qt::QueuedConnection);
}

} // namespace tamsik
