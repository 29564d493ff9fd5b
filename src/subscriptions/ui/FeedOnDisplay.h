#pragma once

#include <filesystem>
#include <string>

#include <QObject>

#include "subscriptions/core/FeedDocument.h"

namespace tamsik {

// The feed the item list and the browser pane show, and where it came from. The main window owns
// one for the whole run; opening a feed, the subscription tree and the updates share it, and
// change it only through the functions below, which keep the marks, the flags and the views in
// step: the item list follows `shown`, `reloaded`, `cleared` and `marksChanged`.
class FeedOnDisplay : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    FeedDocument m_cCurrentFeed;
    // It was downloaded from the address in the address box and may be subscribed.
    bool m_bUnsubscribed = false;
    // It was loaded from tmp.xml (an address or a file opened without subscribing), so saving it
    // writes nobody's cache file.
    bool m_bFromTempFile = false;
    // Sent with the next address download; set by the login dialog, emptied when the user opens
    // the address box's text. Never written anywhere.
    std::string strUsername;
    std::string strPassword;

    // The read marks reach the subscription's cache file. A feed read from tmp.xml keeps none:
    // the next address or file opened takes that file over.
    void saveMarks();
    // Shows a subscription's cache file, the marks of the feed it replaces saved first. A load
    // that fails leaves everything as it was.
    [[nodiscard]] FeedLoad showSubscription(const std::filesystem::path& cacheFile);
    // Shows tmp.xml holding a file the user opened, or an address downloaded (which may then be
    // subscribed). The caller saved the marks before tmp.xml was written.
    [[nodiscard]] FeedLoad showOpenedFile(const std::filesystem::path& tmpXml);
    [[nodiscard]] FeedLoad showDownload(const std::filesystem::path& tmpXml);
    // Reads the subscription's cache file again after an update merged `newItems` into it. When
    // the list shows this feed (`listed`), it follows; when the file does not load any more, the
    // feed is let go and a listed feed's list is emptied.
    void reload(const std::filesystem::path& cacheFile, bool listed, int newItems);
    // Lets the feed go unsaved (see FeedDocument::release).
    void release();
    // Marks every item read that is not deleted and saves the marks; the list follows
    // `marksChanged`. Nothing when every item was read already.
    void markAllRead();
    // The list shows nothing while the feed stays loaded (a folder was chosen, a subscription
    // deleted); its marks are saved when another feed is shown.
    void hideItems();

signals:
    // Another feed is on display.
    void shown();
    // The feed on display was read again with `newItems` new items in front.
    void reloaded(int newItems);
    // The list is to show no item.
    void cleared();
    // Read marks of the feed on display changed outside the list.
    void marksChanged();

private:
    [[nodiscard]] FeedLoad ShowTmpXml(const std::filesystem::path& tmpXml, bool unsubscribed);
};

} // namespace tamsik
