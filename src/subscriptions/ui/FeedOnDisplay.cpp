#include "subscriptions/ui/FeedOnDisplay.h"

#include "subscriptions/core/UnreadCount.h"
#include "subscriptions/ui/FeedLoading.h"

namespace tamsik {

void FeedOnDisplay::saveMarks() {
    if (m_cCurrentFeed.isLoaded() && !m_bFromTempFile) {
        // Nothing to report: a mark that could not be written costs the reader a title in bold,
        // and the next save tries again.
        static_cast<void>(m_cCurrentFeed.save());
    }
}

FeedLoad FeedOnDisplay::showSubscription(const std::filesystem::path& cacheFile) {
    saveMarks();
    const FeedLoad status = LoadFeedDocument(m_cCurrentFeed, cacheFile);
    if (status == FeedLoad::Loaded) {
        m_bUnsubscribed = false;
        m_bFromTempFile = false;
        emit shown();
    }
    return status;
}

FeedLoad FeedOnDisplay::showOpenedFile(const std::filesystem::path& tmpXml) {
    // Opening a file says nothing of subscribing: the flag stays as the address before left it.
    return ShowTmpXml(tmpXml, m_bUnsubscribed);
}

FeedLoad FeedOnDisplay::showDownload(const std::filesystem::path& tmpXml) {
    return ShowTmpXml(tmpXml, true);
}

FeedLoad FeedOnDisplay::ShowTmpXml(const std::filesystem::path& tmpXml, bool unsubscribed) {
    const FeedLoad status = LoadFeedDocument(m_cCurrentFeed, tmpXml);
    if (status == FeedLoad::Loaded) {
        m_bUnsubscribed = unsubscribed;
        m_bFromTempFile = true;
        emit shown();
    }
    return status;
}

void FeedOnDisplay::reload(const std::filesystem::path& cacheFile, bool listed, int newItems) {
    if (LoadFeedDocument(m_cCurrentFeed, cacheFile) != FeedLoad::Loaded) {
        m_cCurrentFeed.release();
        if (listed) {
            emit cleared();
        }
        return;
    }
    if (listed) {
        emit reloaded(newItems);
    }
}

void FeedOnDisplay::release() {
    m_cCurrentFeed.release();
}

void FeedOnDisplay::markAllRead() {
    if (MarkEveryItemRead(m_cCurrentFeed) == 0) {
        return;
    }
    saveMarks();
    emit marksChanged();
}

void FeedOnDisplay::hideItems() {
    emit cleared();
}

} // namespace tamsik
