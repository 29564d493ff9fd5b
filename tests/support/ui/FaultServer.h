#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include <QByteArray>
#include <QObject>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>

class QTcpServer;
class QTcpSocket;

namespace tamsik::test {

// A raw HTTP server on 127.0.0.1 for the misbehaving servers a proper server library refuses to
// be: one that reads the request and never answers, one that sends its body a byte at a time,
// one whose connection is reset or closed in the middle of the body, one whose head never ends.
// Plain or, given a certificate and its key, over TLS. It runs on the event loop of the thread
// that creates it, so a test waiting on a signal also serves; every connection gets the same
// behaviour once its request has arrived. It tells when a client closes a connection, as the
// server sees it: the end of the stream, or a send that fails. Owns the listening socket and the
// connections.
class FaultServer : public QObject {
    Q_OBJECT
public:
    // What is done with a connection whose request has arrived.
    using Behaviour = std::function<void(QTcpSocket&)>;

    explicit FaultServer(Behaviour behaviour, QObject* parent = nullptr);
    FaultServer(Behaviour behaviour, const QSslCertificate& certificate, const QSslKey& key,
                QObject* parent = nullptr);
    ~FaultServer() override;

    bool isListening() const;
    // "http://127.0.0.1:<port>" or "https://…" followed by `path`, which starts with '/'.
    QString url(const QString& path) const;
    // Requests whose header has arrived, across all connections.
    int requestCount() const { return m_requests; }
    // Connections the client closed, or reset, while the server held them open.
    int closedByClient() const { return m_closedByClient; }

    // Reads the request and sends nothing, the connection left open.
    static Behaviour Silent();
    // A chunked 200 whose body comes one byte every `interval` and never ends.
    static Behaviour Drip(std::chrono::milliseconds interval);
    // A 200 that announces `announced` bytes and sends `sent`, then resets the connection (RST).
    static Behaviour ResetMidBody(int announced, int sent);
    // A 200 that announces `announced` bytes and sends `sent`, then closes the connection.
    static Behaviour ShortBody(int announced, int sent);
    // `answer`, status line and headers included, then the connection is closed.
    static Behaviour Answer(QByteArray answer);
    // A 200 whose one header line goes on for ever.
    static Behaviour EndlessHeaderLine();
    // A 200 whose header lines never stop coming.
    static Behaviour EndlessHeaderLines();
    // A chunked 200 whose body never ends, sent as fast as the client reads.
    static Behaviour EndlessBody();
    // A 200 that announces `announced` bytes, sends `sent` and then nothing, the connection left open.
    static Behaviour StallMidBody(int announced, int sent);

signals:
    // A client closed or reset a connection; `closedByClient` counts it already.
    void clientClosed();

private:
    void listen(const QSslCertificate& certificate, const QSslKey& key);
    void accept();
    void readRequest(QTcpSocket* socket);

    Behaviour m_behaviour;
    std::unique_ptr<QTcpServer> m_server;
    bool m_tls = false;
    int m_requests = 0;
    int m_closedByClient = 0;
};

} // namespace tamsik::test
