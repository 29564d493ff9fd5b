#include "support/ui/FaultServer.h"

#include <utility>

#include <QHostAddress>
#include <QSslConfiguration>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <sys/socket.h>

namespace tamsik::test {
namespace {

// The length is whatever the caller says and is not tied to a body, which lets an answer promise
// more than it sends.
QByteArray AnnouncedAnswer(int length) {
    return QByteArrayLiteral("HTTP/1.1 200 OK\r\nContent-Type: application/rss+xml\r\nContent-Length: ") +
           QByteArray::number(length) + QByteArrayLiteral("\r\n\r\n");
}

// `start`, then `piece` again and again for as long as the client reads: never more than a piece
// waits in this side's buffer, so the server's memory stays small however long it goes on.
void SendForever(QTcpSocket& socket, const QByteArray& start, const QByteArray& piece) {
    const auto more = [&socket, piece] {
        while (socket.state() == QAbstractSocket::ConnectedState && socket.bytesToWrite() < piece.size()) {
            socket.write(piece);
        }
    };
    QObject::connect(&socket, &QTcpSocket::bytesWritten, &socket, more);
    socket.write(start);
    more();
}

} // namespace

FaultServer::FaultServer(Behaviour behaviour, QObject* parent)
    : QObject(parent)
    , m_behaviour(std::move(behaviour)) {
    // A null certificate is what makes listen() choose plain HTTP.
    listen(QSslCertificate(), QSslKey());
}

FaultServer::FaultServer(Behaviour behaviour, const QSslCertificate& certificate, const QSslKey& key,
                         QObject* parent)
    : QObject(parent)
    , m_behaviour(std::move(behaviour)) {
    listen(certificate, key);
}

FaultServer::~FaultServer() = default;

bool FaultServer::isListening() const {
    return m_server->isListening();
}

QString FaultServer::url(const QString& path) const {
    // The path is filled in last, so a "%2" inside it is not taken for a placeholder.
    return QStringLiteral("%1://127.0.0.1:%2%3")
        .arg(m_tls ? QStringLiteral("https") : QStringLiteral("http"))
        .arg(m_server->serverPort())
        .arg(path);
}

void FaultServer::listen(const QSslCertificate& certificate, const QSslKey& key) {
    m_tls = !certificate.isNull();
    if (m_tls) {
        auto server = std::make_unique<QSslServer>();
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(certificate);
        configuration.setPrivateKey(key);
        // Clients are not asked for a certificate of their own.
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
        server->setSslConfiguration(configuration);
        m_server = std::move(server);
    } else {
        m_server = std::make_unique<QTcpServer>();
    }
    // A TLS connection is pending only once its handshake is done.
    connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, this, &FaultServer::accept);
    // No port is given, so the system picks a free one and several servers can run at once; url()
    // reads it back.
    m_server->listen(QHostAddress::LocalHost);
}

void FaultServer::accept() {
    while (m_server->hasPendingConnections()) {
        QTcpSocket* socket = m_server->nextPendingConnection();
        // A close this side did not make leaves an error: the end of the stream, a reset, a send
        // that failed.
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            if (socket->error() != QAbstractSocket::UnknownSocketError) {
                ++m_closedByClient;
                emit clientClosed();
            }
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readRequest(socket); });
        readRequest(socket);
    }
}

// The request's body, if any, is of no interest: the fault starts once its header has arrived.
void FaultServer::readRequest(QTcpSocket* socket) {
    // A header can arrive in pieces: what came earlier is put in front, and the blank line is
    // found even when split between two reads.
    QByteArray received = socket->property("received").toByteArray() + socket->readAll();
    qsizetype end = received.indexOf("\r\n\r\n");
    // Several requests may arrive in one read. The state check stops the loop once the behaviour
    // has closed or aborted the connection.
    while (end >= 0 && socket->state() == QAbstractSocket::ConnectedState) {
        received.remove(0, end + 4);
        ++m_requests;
        m_behaviour(*socket);
        end = received.indexOf("\r\n\r\n");
    }
    // The socket still exists even after an abort, because deleteLater waits for the event loop.
    socket->setProperty("received", received);
}

FaultServer::Behaviour FaultServer::Silent() {
    return [](QTcpSocket&) {};
}

FaultServer::Behaviour FaultServer::Drip(std::chrono::milliseconds interval) {
    return [interval](QTcpSocket& socket) {
        socket.write(
            "HTTP/1.1 200 OK\r\nContent-Type: application/rss+xml\r\nTransfer-Encoding: chunked\r\n\r\n");
        // Owned by the socket, so it stops when the client goes away.
        auto* drip = new QTimer(&socket);
        // One complete chunk: the size 1, the byte x and their line ends. The zero-size chunk that
        // would end the body is not sent.
        connect(drip, &QTimer::timeout, &socket, [&socket] { socket.write("1\r\nx\r\n"); });
        drip->start(interval);
    };
}

FaultServer::Behaviour FaultServer::ResetMidBody(int announced, int sent) {
    return [announced, sent](QTcpSocket& socket) {
        socket.write(AnnouncedAnswer(announced) + QByteArray(sent, 'x'));
        // abort() drops what is still buffered, so the bytes are handed to the system first.
        socket.flush();
        // Closing with a zero linger time makes the system send RST instead of FIN, as a server
        // process that crashes or a middlebox that drops the connection does.
        const linger reset{1, 0};
        ::setsockopt(static_cast<int>(socket.socketDescriptor()), SOL_SOCKET, SO_LINGER, &reset,
                     sizeof reset);
        socket.abort();
    };
}

FaultServer::Behaviour FaultServer::ShortBody(int announced, int sent) {
    return [announced, sent](QTcpSocket& socket) {
        // Announcing 100 and sending 10 leaves the client 90 bytes short at the close.
        socket.write(AnnouncedAnswer(announced) + QByteArray(sent, 'x'));
        socket.disconnectFromHost();
    };
}

FaultServer::Behaviour FaultServer::EndlessHeaderLine() {
    return [](QTcpSocket& socket) {
        SendForever(socket, "HTTP/1.1 200 OK\r\nX-Sans-Fin: ", QByteArray(16 * 1024, 'a'));
    };
}

FaultServer::Behaviour FaultServer::EndlessHeaderLines() {
    return [](QTcpSocket& socket) {
        SendForever(socket, "HTTP/1.1 200 OK\r\n",
                    QByteArray("X-Encore: une ligne de plus\r\n").repeated(512));
    };
}

FaultServer::Behaviour FaultServer::EndlessBody() {
    return [](QTcpSocket& socket) {
        const QByteArray chunk(16 * 1024, 'x');
        SendForever(
            socket,
            "HTTP/1.1 200 OK\r\nContent-Type: application/rss+xml\r\nTransfer-Encoding: chunked\r\n\r\n",
            QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n");
    };
}

FaultServer::Behaviour FaultServer::StallMidBody(int announced, int sent) {
    return [announced, sent](QTcpSocket& socket) {
        socket.write(AnnouncedAnswer(announced) + QByteArray(sent, 'x'));
    };
}

FaultServer::Behaviour FaultServer::Answer(QByteArray answer) {
    return [answer = std::move(answer)](QTcpSocket& socket) {
        socket.write(answer);
        // Unlike abort(), this lets the pending bytes go out before the connection closes.
        socket.disconnectFromHost();
    };
}

} // namespace tamsik::test
