#pragma once

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QString>
#include <QStringList>

#include "SubscriptionTreeWindow.h"
#include "subscriptions/core/FeedDocument.h"
#include "subscriptions/ui/SubscriptionUpdater.h"
#include "subscriptions/ui/UpdateScheduler.h"
#include "support/ui/LoopbackHttpServer.h"

// What the tests of updates and their schedule share: the tree window with the updater and the
// scheduler wired as the program wires them, update_feeds.xml pointed at a loopback server whose
// answers change from one request to the next, and the items of a cache file as lines.
namespace tamsik::test {

// update_feeds.xml as the tree shows it:
//   Premier #1 (/premier.xml), Dossier #2 { Deuxième #3 (/deuxieme.xml),
//   Sous-dossier #4 { Troisième #5 (/troisieme.xml) }, Quatrième #6 (feed://…/quatrieme.xml) },
//   Cinquième #7 (feed:http://…/cinquieme.xml).
inline const char* const kUpdateFeeds = "update_feeds.xml";

// One answer of the scripted server.
struct ScriptedAnswer {
    int status = 200;
    std::string body;
    httplib::Headers headers;
    // Kept back until the test releases it, so that the update it answers is seen running.
    bool held = false;
};

inline ScriptedAnswer FeedAnswer(const char* fixture, httplib::Headers headers = {}) {
    return {200, ReadFile(Fixture(fixture)).toStdString(), std::move(headers), false};
}

inline ScriptedAnswer Held(ScriptedAnswer answer) {
    answer.held = true;
    return answer;
}

// The requests the scripted servers are answering at one time, by the host they were sent to
// (their Host field without the port, in lower case), and the most there ever were at once,
// over all hosts and on each. A request counts from its arrival until its answer goes out. The
// ScriptedFeeds of several servers may share one, from their threads.
class OpenRequests {
public:
    void opened(const std::string& host) {
        const std::lock_guard lock(m_mutex);
        ++m_open;
        ++m_openOn[host];
        m_most = std::max(m_most, m_open);
        m_mostOn[host] = std::max(m_mostOn[host], m_openOn[host]);
    }
    void closed(const std::string& host) {
        const std::lock_guard lock(m_mutex);
        --m_open;
        --m_openOn[host];
    }

    std::size_t now() const {
        const std::lock_guard lock(m_mutex);
        return m_open;
    }
    std::size_t most() const {
        const std::lock_guard lock(m_mutex);
        return m_most;
    }
    // The most at once on each host that was sent any.
    std::map<std::string, std::size_t> mostOnEachHost() const {
        const std::lock_guard lock(m_mutex);
        return m_mostOn;
    }

    // "localhost" of "LocalHost:8080".
    static std::string HostOf(const std::string& hostField) {
        std::string host = hostField.substr(0, hostField.rfind(':'));
        std::transform(host.begin(), host.end(), host.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return host;
    }

private:
    mutable std::mutex m_mutex;
    std::size_t m_open = 0;
    std::size_t m_most = 0;
    std::map<std::string, std::size_t> m_openOn;
    std::map<std::string, std::size_t> m_mostOn;
};

// The answers of each path in turn, the last one again for every later request. The server's
// threads read the script while the test thread changes it, so it is guarded. Held answers go
// out one per `release`, in the order they were held; a release that comes before the request
// still lets it go. The destructor lets every answer go.
class ScriptedFeeds {
public:
    explicit ScriptedFeeds(LoopbackHttpServer& server)
        : m_server(server) {}
    ~ScriptedFeeds() { releaseAll(); }
    ScriptedFeeds(const ScriptedFeeds&) = delete;
    ScriptedFeeds& operator=(const ScriptedFeeds&) = delete;

    // The requests answered from now on count in `open` too.
    void countIn(std::shared_ptr<OpenRequests> open) {
        const std::lock_guard lock(m_state->mutex);
        m_state->open = std::move(open);
    }

    void script(const std::string& path, std::vector<ScriptedAnswer> inTurn) {
        {
            const std::lock_guard lock(m_state->mutex);
            m_state->answers[path] = std::move(inTurn);
            m_state->served[path] = 0;
        }
        std::shared_ptr<State> state = m_state;
        m_server.handle(path, [state, path](const httplib::Request& request, httplib::Response& response) {
            std::unique_lock lock(state->mutex);
            const std::shared_ptr<OpenRequests> open = state->open;
            const std::string host = OpenRequests::HostOf(request.get_header_value("Host"));
            if (open) {
                open->opened(host);
            }
            const std::vector<ScriptedAnswer>& answers = state->answers[path];
            std::size_t& served = state->served[path];
            const ScriptedAnswer answer = answers.at(std::min(served, answers.size() - 1));
            ++served;
            if (answer.held) {
                const std::size_t ticket = state->held++;
                state->releasedChanged.wait_for(lock, std::chrono::seconds(20),
                                                [&] { return state->released > ticket; });
            }
            lock.unlock();
            if (open) {
                open->closed(host);
            }
            response.status = answer.status;
            for (const auto& [name, value] : answer.headers) {
                response.set_header(name, value);
            }
            if (!answer.body.empty()) {
                response.set_content(answer.body, "application/rss+xml");
            }
        });
    }

    // Lets the next held answer go.
    void release() { releaseUpTo(1); }
    void releaseAll() { releaseUpTo(kEveryAnswer); }

private:
    static constexpr std::size_t kEveryAnswer = 1'000'000;

    struct State {
        std::mutex mutex;
        std::condition_variable releasedChanged;
        std::map<std::string, std::vector<ScriptedAnswer>> answers;
        std::map<std::string, std::size_t> served;
        std::size_t held = 0;
        std::size_t released = 0;
        std::shared_ptr<OpenRequests> open;
    };

    void releaseUpTo(std::size_t count) {
        {
            const std::lock_guard lock(m_state->mutex);
            m_state->released = std::min(m_state->released + count, kEveryAnswer);
        }
        m_state->releasedChanged.notify_all();
    }

    LoopbackHttpServer& m_server;
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

// A data directory whose feeds.xml is update_feeds.xml with its addresses on `server`, and a
// cache file (rss20_cached_items.xml: "Gardé un", "Gardé deux") for each key given.
class UpdateData : public DataDirectory {
public:
    UpdateData(const LoopbackHttpServer& server, std::initializer_list<const char*> cachedKeys)
        : DataDirectory("", cachedKeys) {
        QByteArray text = ReadFile(Fixture(kUpdateFeeds));
        text.replace("SERVEUR", server.url("").mid(static_cast<qsizetype>(sizeof("http://") - 1)).toUtf8());
        QFile file(feedsXml());
        if (file.open(QIODevice::WriteOnly)) {
            file.write(text);
        }
    }

    void replaceCacheFile(const QString& key, const char* fixture) const {
        QFile::remove(cacheFile(key));
        QFile::copy(Fixture(fixture), cacheFile(key));
        QFile(cacheFile(key)).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
};

// The tree window with the updater and the scheduler, its tree loaded.
struct UpdateWindow : TreeWindow {
    explicit UpdateWindow(const std::filesystem::path& dataDirectory)
        : TreeWindow(dataDirectory) {
        settings.notifyNew = true;
        tree->LoadTree();
    }

    SubscriptionUpdater* updater = panes.subscriptionUpdater;
    UpdateScheduler* scheduler = panes.updateScheduler;

    QString state() const { return window.statePanel()->text(); }

    // Starts the update of the node with this text and waits for its end; false when none ended.
    bool update(const QString& text) const {
        QSignalSpy ended(updater, &SubscriptionUpdater::updateEnded);
        updater->UpdateFeed(node(text));
        return ended.wait(15'000);
    }
};

// The titles of a cache file's items, each followed by " (effacé)" when it is deleted.
inline QStringList CachedItems(const QString& cacheFile) {
    FeedDocument document;
    if (document.load(ToPath(cacheFile)) != FeedLoad::Loaded) {
        return {QStringLiteral("<unreadable>")};
    }
    QStringList items;
    for (int i = 0; i < document.itemCount(); ++i) {
        items << QString::fromStdString(document.itemTitle(i)) +
                     (document.itemDeleted(i) ? QStringLiteral(" (effacé)") : QString());
    }
    return items;
}

// The paths the server was asked for, in the order the requests came.
inline QStringList RequestedPaths(const LoopbackHttpServer& server) {
    QStringList paths;
    for (const RecordedRequest& request : server.requests()) {
        paths << QString::fromStdString(request.path);
    }
    return paths;
}

} // namespace tamsik::test
