#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <QString>
#include <httplib.h>

namespace tamsik::test {

// One request as the server received it.
struct RecordedRequest {
    std::string method;
    std::string path;
    // The path with its query, as the request line gave it.
    std::string target;
    httplib::Headers headers;
    // What a POST sent, as it came.
    std::string body;

    bool hasHeader(const std::string& name) const { return headers.find(name) != headers.end(); }
    // The first value of the header, empty when there is none.
    std::string header(const std::string& name) const {
        const auto found = headers.find(name);
        return found != headers.end() ? found->second : std::string();
    }
};

// A real HTTP server for the tests, on a loopback address (127.0.0.1, 127.0.0.2, ...) and a
// port the system picks. It serves from its own thread until it is destroyed; the destructor
// stops it, wakes the handlers that hold an answer back and joins every thread. Tests register
// one handler per path (the query is not part of it), which answers GET and POST alike (a form's
// fields are in the request's params); any other path gets 404. Every request is
// recorded for the test to check. Owns its server, its thread and the handlers.
class LoopbackHttpServer {
public:
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

    // Refuses (std::invalid_argument) an address outside 127.0.0.0/8.
    explicit LoopbackHttpServer(std::string address = "127.0.0.1");
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    // False when the address could not be bound or the server did not start in time.
    bool isListening() const { return m_listening; }
    int port() const { return m_port; }
    const std::string& address() const { return m_address; }
    // "http://<address>:<port>" followed by `path`, which starts with '/'.
    QString url(std::string_view path) const;

    // Handlers run on the server's threads: they may read what they captured, not change it.
    void handle(const std::string& path, Handler handler);

    std::vector<RecordedRequest> requests() const;
    std::vector<RecordedRequest> requestsTo(const std::string& path) const;
    void clearRequests();

    // For handlers that keep a client waiting: returns when `releaseHeld` is called, when the
    // server is being destroyed, or after `limit`, whichever comes first.
    void holdUntilReleased(std::chrono::milliseconds limit = std::chrono::seconds(5));
    void releaseHeld();

    // The bytes of a gzip stream that decodes to `bytes`, for answers sent compressed.
    static std::string Gzip(std::string_view bytes);
    // A protected feed: `body` for a request with Basic credentials `user` and `password`, 401
    // with a Basic challenge for any other.
    static Handler BasicProtected(std::string user, std::string password, std::string body);

private:
    void dispatch(const httplib::Request& request, httplib::Response& response);

    std::string m_address;
    int m_port = -1;
    bool m_listening = false;
    httplib::Server m_server;
    std::thread m_thread;
    std::future<void> m_stopped;

    mutable std::mutex m_mutex;
    std::condition_variable m_released;
    std::uint64_t m_releaseGeneration = 0;
    bool m_closing = false;
    std::map<std::string, Handler> m_handlers;
    std::vector<RecordedRequest> m_requests;
};

} // namespace tamsik::test
