/*
 * Times an update of 200 subscriptions from its start to the end of the tree walk, with the feeds
 * served over loopback by the same process. The servers must listen first, since the addresses in
 * feeds.xml need their ports, and the window comes after that file because it loads its tree as it
 * is constructed. The cache files hold part of what the servers answer, so every subscription has
 * the same number of new items to gain. The sum reported through updateEnded tells whether they
 * all arrived.
 */
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include "app/ui/MainWindowPanes.h"
#include "subscriptions/ui/SubscriptionTree.h"
#include "subscriptions/ui/SubscriptionUpdater.h"
#include "subscriptions/ui/UpdateScheduler.h"
#include "ui/WholeWindow.h"

namespace {

constexpr int kSubscriptions = 200;
// Served items are numbered 0 to 11; the cache files start with 2 to 11, leaving 0 and 1 to be
// found new.
constexpr int kCachedItems = 10;
constexpr int kNewItems = 2;
// Loopback addresses the servers listen on, and the host names the subscriptions use: localhost is
// 127.0.0.1 under another name, so four hosts on three servers.
const char* const kAddresses[] = {"127.0.0.1", "127.0.0.2", "127.0.0.3"};
// The order matters: the benchmark works out the server from the index in this array.
const char* const kHosts[] = {"127.0.0.1", "localhost", "127.0.0.2", "127.0.0.3"};

// The guid is the bare number, so item 5 of a cache file and item 5 of an answer carry the same
// one.
std::string Items(int from, int count) {
    std::string items;
    for (int i = from; i < from + count; ++i) {
        const std::string id = std::to_string(i);
        items += "<item><title>Article " + id + "</title><link>http://banc.example/" + id + "</link><guid>" +
                 id + "</guid><description>Un paragraphe de texte.</description></item>\n";
    }
    return items;
}

std::string Feed(int firstItem, int count) {
    return R"(<?xml version="1.0" encoding="UTF-8"?><rss version="2.0"><channel><title>Flux</title>)"
           "<link>http://banc.example/</link><description>d</description>\n" +
           Items(firstItem, count) + "</channel></rss>\n";
}

void Write(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// A server on the window's event loop that answers every request with the same feed: the
// cached items and two new ones in front.
class FeedServer {
public:
    explicit FeedServer(const char* address) {
        // No port is given, so the system picks a free one, which port() reports; a failure shows
        // in isListening().
        m_server.listen(QHostAddress(QString::fromLatin1(address)));
        const std::string body = Feed(0, kNewItems + kCachedItems);
        m_answer = QByteArray::fromStdString("HTTP/1.1 200 OK\r\nContent-Type: application/rss+xml\r\n"
                                             "Connection: close\r\nContent-Length: " +
                                             std::to_string(body.size()) + "\r\n\r\n" + body);
        // The handlers keep the this pointer, so a server must stay where it was built; the
        // benchmark holds each through a unique_ptr.
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // A request can arrive in pieces, so they are gathered until the blank line
                    // that ends the headers.
                    m_requests[socket] += socket->readAll();
                    if (m_requests[socket].contains("\r\n\r\n")) {
                        m_requests.erase(socket);
                        socket->write(m_answer);
                        // Closes only once the answer has been sent, as its Connection: close
                        // header announced.
                        socket->disconnectFromHost();
                    }
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    bool isListening() const { return m_server.isListening(); }
    quint16 port() const { return m_server.serverPort(); }

private:
    QTcpServer m_server;
    QByteArray m_answer;
    std::map<QTcpSocket*, QByteArray> m_requests;
};

void UpdateAllOf200SubscriptionsOnLoopback(benchmark::State& state) {
    std::vector<std::unique_ptr<FeedServer>> servers;
    for (const char* address : kAddresses) {
        servers.push_back(std::make_unique<FeedServer>(address));
        if (!servers.back()->isListening()) {
            state.SkipWithError("a loopback address could not be listened on");
            return;
        }
    }
    QTemporaryDir directory;
    const std::filesystem::path data = directory.path().toStdString();
    std::filesystem::create_directories(data / "feeds");
    std::string feeds = R"(<?xml version="1.0" encoding="UTF-8"?><favoris>)";
    for (int key = 1; key <= kSubscriptions; ++key) {
        const std::size_t host = static_cast<std::size_t>(key) % std::size(kHosts);
        // Key 5 gives host 1, localhost, and server 0; key 7 gives host 3 and server 2. Each host
        // gets 50 subscriptions, so the first server answers for 100.
        const std::size_t server = host == 0 || host == 1 ? 0 : host - 1;
        const std::string number = std::to_string(key);
        feeds += R"(<feed name="Flux )" + number + R"(" url="http://)" + kHosts[host] + ":" +
                 std::to_string(servers[server]->port()) + "/" + number + R"(.xml" key=")" + number + "\"/>";
    }
    Write(data / "feeds.xml", feeds + "</favoris>\n");

    tamsik::bench::WholeWindow whole(data);
    tamsik::MainWindowPanes& panes = whole.panes;
    int updated = 0;
    QObject::connect(panes.subscriptionUpdater, &tamsik::SubscriptionUpdater::updateEnded,
                     panes.subscriptionUpdater, [&](const QString&, int newItems) { updated += newItems; });
    for (auto _ : state) {
        state.PauseTiming();
        for (int key = 1; key <= kSubscriptions; ++key) {
            Write(data / "feeds" / (std::to_string(key) + ".xml"), Feed(kNewItems, kCachedItems));
        }
        updated = 0;
        state.ResumeTiming();
        QEventLoop loop;
        QObject::connect(panes.updateScheduler, &tamsik::UpdateScheduler::treeWalkEnded, &loop,
                         &QEventLoop::quit);
        // UpdateAll starts from inside the loop: had the walk ended before exec(), its quit()
        // would be lost and the loop would not return.
        QTimer::singleShot(0, &loop, [&] { panes.updateScheduler->UpdateAll(); });
        loop.exec();
        if (updated != kSubscriptions * kNewItems) {
            state.SkipWithError("some subscriptions did not get their new items");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kSubscriptions);
}
BENCHMARK(UpdateAllOf200SubscriptionsOnLoopback)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
