#pragma once

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <QObject>
#include <QString>

namespace tamsik {

// Counts the unread items of cache files on a thread of its own, one file after the other, for
// the subscriptions whose count feeds.xml did not keep: the window shows at once, and the counts
// follow as the files are read. Each count comes back on the window's thread. A file that does
// not load gives no count.
//
// Reads the files only; what to do with a count that comes after the file was read anew on the
// window's thread is the receiver's business. Destroying the pass stops it after the file being
// read and sends nothing more.
class UnreadCountPass : public QObject {
    Q_OBJECT
public:
    // The cache file of each subscription, by key, in the order they are read.
    using CacheFiles = std::vector<std::pair<std::string, std::filesystem::path>>;

    UnreadCountPass(CacheFiles files, QObject* parent = nullptr);
    ~UnreadCountPass() override;

signals:
    void counted(const QString& key, int unread);
    // After the last file; the pass may then be destroyed.
    void finished();

private:
    void Run(const CacheFiles& files);

    std::atomic<bool> m_stopping = false;
    std::thread m_thread;
};

} // namespace tamsik
