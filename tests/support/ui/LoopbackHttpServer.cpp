/*
 * Runs an httplib server on its own thread and passes each GET and POST to one dispatcher, which
 * records the request and looks up a handler by path. The constructor binds first, so the port is
 * known before the thread starts accepting. One mutex guards the handlers, the recorded requests
 * and the state that held answers wait on. Destruction first wakes held handlers, then stops the
 * server and joins its thread.
 */
#include "support/ui/LoopbackHttpServer.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <utility>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <zlib.h>

namespace tamsik::test {
namespace {

using namespace std::chrono_literals;

// Starting and stopping take milliseconds; these bounds only keep a broken run from hanging.
constexpr int kStartPolls = 500;
constexpr auto kStartPollInterval = 10ms;
constexpr int kStopPolls = 400;
constexpr auto kStopPollInterval = 25ms;

bool IsLoopback(const std::string& address) {
    in_addr parsed{};
    return ::inet_pton(AF_INET, address.c_str(), &parsed) == 1 && (ntohl(parsed.s_addr) >> 24) == 127;
}

} // namespace

LoopbackHttpServer::LoopbackHttpServer(std::string address)
    : m_address(std::move(address)) {
    if (!IsLoopback(m_address)) {
        throw std::invalid_argument("LoopbackHttpServer listens on 127.0.0.0/8 only, not " + m_address);
    }
    // Short keep-alive and socket time-outs bound how long stopping waits for idle connections.
    m_server.set_keep_alive_timeout(1);
    m_server.set_read_timeout(2);
    m_server.set_write_timeout(2);
    m_server.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
        dispatch(request, response);
    });
    m_server.Post(".*", [this](const httplib::Request& request, httplib::Response& response) {
        dispatch(request, response);
    });
    m_port = m_server.bind_to_any_port(m_address);
    // No thread exists after a failed bind, so the destructor finds nothing to join.
    if (m_port <= 0) {
        return;
    }
    // The promise reports the end of the loop because a thread's join takes no time limit, while a
    // future can be polled with one.
    std::promise<void> stopped;
    m_stopped = stopped.get_future();
    m_thread = std::thread([this, stopped = std::move(stopped)]() mutable {
        m_server.listen_after_bind();
        stopped.set_value();
    });
    // Waits at most 500 × 10 ms = 5 s for the loop to run.
    for (int poll = 0; poll < kStartPolls && !m_server.is_running(); ++poll) {
        std::this_thread::sleep_for(kStartPollInterval);
    }
    m_listening = m_server.is_running();
}

LoopbackHttpServer::~LoopbackHttpServer() {
    {
        // Setting the flag under the mutex keeps a handler from missing the wake-up between
        // testing its condition and going to sleep.
        std::lock_guard lock(m_mutex);
        m_closing = true;
    }
    m_released.notify_all();
    if (!m_thread.joinable()) {
        return;
    }
    // httplib ignores a stop that comes before its loop runs, and must not be stopped twice.
    bool stopAsked = false;
    // At most 400 waits of 25 ms, 10 s in all; the wait on the future also paces the polling.
    for (int poll = 0; poll < kStopPolls; ++poll) {
        if (!stopAsked && m_server.is_running()) {
            m_server.stop();
            stopAsked = true;
        }
        if (m_stopped.wait_for(kStopPollInterval) == std::future_status::ready) {
            break;
        }
    }
    // Joining here could block for ever, and the thread still uses this object's members, so the
    // process ends instead.
    if (m_stopped.wait_for(0ms) != std::future_status::ready) {
        std::fprintf(stderr, "LoopbackHttpServer on %s:%d did not stop\n", m_address.c_str(), m_port);
        std::abort();
    }
    m_thread.join();
}

QString LoopbackHttpServer::url(std::string_view path) const {
    return QStringLiteral("http://%1:%2%3")
        .arg(QString::fromStdString(m_address))
        .arg(m_port)
        .arg(QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size())));
}

// Registering a path again replaces its handler; a request already dispatched keeps the copy it
// took.
void LoopbackHttpServer::handle(const std::string& path, Handler handler) {
    std::lock_guard lock(m_mutex);
    m_handlers[path] = std::move(handler);
}

std::vector<RecordedRequest> LoopbackHttpServer::requests() const {
    std::lock_guard lock(m_mutex);
    return m_requests;
}

std::vector<RecordedRequest> LoopbackHttpServer::requestsTo(const std::string& path) const {
    std::lock_guard lock(m_mutex);
    std::vector<RecordedRequest> matching;
    for (const RecordedRequest& request : m_requests) {
        if (request.path == path) {
            matching.push_back(request);
        }
    }
    return matching;
}

void LoopbackHttpServer::clearRequests() {
    std::lock_guard lock(m_mutex);
    m_requests.clear();
}

void LoopbackHttpServer::holdUntilReleased(std::chrono::milliseconds limit) {
    // The wait compares generations, so a release made before it began does not count. Entering at
    // 3, a handler leaves once the counter is 4, and one release frees all current waiters.
    std::unique_lock lock(m_mutex);
    const std::uint64_t generation = m_releaseGeneration;
    m_released.wait_for(lock, limit, [&] { return m_closing || m_releaseGeneration != generation; });
}

void LoopbackHttpServer::releaseHeld() {
    {
        std::lock_guard lock(m_mutex);
        ++m_releaseGeneration;
    }
    m_released.notify_all();
}

std::string LoopbackHttpServer::Gzip(std::string_view bytes) {
    z_stream stream{};
    // 16 added to the window bits asks zlib for a gzip header and trailer.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        return {};
    }
    // The bound is asked for after the gzip settings are in place, so the single Z_FINISH call
    // below has room for the whole stream.
    std::string compressed(deflateBound(&stream, static_cast<uLong>(bytes.size())), '\0');
    // zlib reads through this pointer and never writes.
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(compressed.data());
    stream.avail_out = static_cast<uInt>(compressed.size());
    const int result = deflate(&stream, Z_FINISH);
    // Cuts the buffer from its upper bound to the bytes actually written.
    compressed.resize(stream.total_out);
    deflateEnd(&stream);
    return result == Z_STREAM_END ? compressed : std::string();
}

void LoopbackHttpServer::dispatch(const httplib::Request& request, httplib::Response& response) {
    // The handler is copied under the lock and called outside it: one that calls holdUntilReleased
    // locks the same mutex, which is not recursive. Recording comes first, so a test can see a
    // request whose answer is still held.
    Handler handler;
    {
        std::lock_guard lock(m_mutex);
        m_requests.push_back({request.method, request.path, request.target, request.headers, request.body});
        if (const auto found = m_handlers.find(request.path); found != m_handlers.end()) {
            handler = found->second;
        }
    }
    if (handler) {
        handler(request, response);
    } else {
        response.status = 404;
        response.set_content("absent", "text/plain");
    }
}

LoopbackHttpServer::Handler LoopbackHttpServer::BasicProtected(std::string user, std::string password,
                                                               std::string body) {
    // Built once and captured by value, so the handler outlives the arguments. User "a" with
    // password "b" gives "Basic YTpi".
    const std::string expected =
        "Basic " + QByteArray::fromStdString(user + ":" + password).toBase64().toStdString();
    return [expected, body = std::move(body)](const httplib::Request& request, httplib::Response& response) {
        if (request.get_header_value("Authorization") == expected) {
            response.set_content(body, "application/rss+xml");
            return;
        }
        response.status = 401;
        response.set_header("WWW-Authenticate", "Basic realm=\"Flux privés\"");
        response.set_content("refusé", "text/plain");
    };
}

} // namespace tamsik::test
