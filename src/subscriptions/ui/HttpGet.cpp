#include "subscriptions/ui/HttpGet.h"

#include <string>
#include <string_view>

#include <QList>
#include <QSslError>
#include <QSslSocket>
#include <QStringList>

namespace tamsik {
namespace {

// What the socket reads ahead of this side. The rest waits in the system's buffers, and the
// server is held back by TCP itself: an endless body or head costs no memory here.
constexpr qint64 kReadBufferBytes = qint64{4} * 1024;

bool IsTls(const QUrl& url) {
    return url.scheme() == QLatin1String("https");
}

bool IsCoded(const HttpAnswerHead& head) {
    const QByteArray coding =
        QByteArray::fromStdString(head.field("Content-Encoding").value_or("")).toLower();
    return coding == "gzip" || coding == "x-gzip" || coding == "deflate";
}

QByteArray RequestText(const QUrl& url, const QList<std::pair<QByteArray, QByteArray>>& fields) {
    QByteArray target = url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
    if (!target.startsWith('/')) {
        target.prepend('/');
    }
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    if (host.contains(':')) {
        host = '[' + host + ']';
    }
    if (url.port() != -1) {
        host += ':' + QByteArray::number(url.port());
    }
    QByteArray text = "GET " + target + " HTTP/1.1\r\nHost: " + host + "\r\n";
    for (const auto& [name, value] : fields) {
        text += name + ": " + value + "\r\n";
    }
    // One request a connection: nothing of an earlier answer can be taken for a later one.
    return text + "Accept-Encoding: gzip, deflate\r\nConnection: close\r\n\r\n";
}

} // namespace

HttpGet::HttpGet(const QUrl& url, QList<std::pair<QByteArray, QByteArray>> fields, QObject* parent)
    : QObject(parent)
    , m_url(url)
    , m_fields(std::move(fields)) {
}

HttpGet::~HttpGet() {
    abort();
}

void HttpGet::start() {
    m_socket = new QSslSocket(this);
    m_socket->setReadBufferSize(kReadBufferBytes);
    connect(m_socket, &QSslSocket::connected, this, [this] {
        emit progressed();
        if (!IsTls(m_url) && !m_stopped) {
            sendRequest();
        }
    });
    connect(m_socket, &QSslSocket::encrypted, this, [this] {
        emit progressed();
        if (!m_stopped) {
            sendRequest();
        }
    });
    // Comes before the handshake fails with SslHandshakeFailedError, which alone says nothing of
    // the certificate.
    connect(m_socket, &QSslSocket::sslErrors, this, [this](const QList<QSslError>& errors) {
        QStringList reasons;
        for (const QSslError& error : errors) {
            reasons.append(error.errorString());
        }
        m_certificateErrors = reasons.join(QStringLiteral(" ; "));
    });
    connect(m_socket, &QSslSocket::readyRead, this, &HttpGet::readAnswer);
    connect(m_socket, &QSslSocket::disconnected, this, &HttpGet::onClosed);
    connect(m_socket, &QSslSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        switch (error) {
        case QAbstractSocket::RemoteHostClosedError:
            onClosed();
            break;
        case QAbstractSocket::HostNotFoundError:
            end(End::HostNotFound);
            break;
        case QAbstractSocket::SslHandshakeFailedError:
            end(m_certificateErrors.isEmpty() ? End::ConnectionFailed : End::CertificateNotTrusted);
            break;
        default:
            end(End::ConnectionFailed);
            break;
        }
    });
    const quint16 port = static_cast<quint16>(m_url.port(IsTls(m_url) ? 443 : 80));
    if (IsTls(m_url)) {
        m_socket->connectToHostEncrypted(m_url.host(), port);
    } else {
        m_socket->connectToHost(m_url.host(), port);
    }
}

void HttpGet::abort() {
    m_stopped = true;
    if (m_socket != nullptr) {
        m_socket->disconnect(this);
        // Without waiting for anything: unread bytes make the system reset the connection.
        m_socket->abort();
    }
}

std::optional<std::int64_t> HttpGet::bodyLength() const {
    if (IsCoded(head())) {
        return std::nullopt;
    }
    return m_reader.announcedLength();
}

void HttpGet::sendRequest() {
    m_socket->write(RequestText(m_url, m_fields));
}

void HttpGet::readAnswer() {
    while (!m_stopped && m_socket->bytesAvailable() > 0) {
        const QByteArray bytes = m_socket->read(kReadBufferBytes);
        emit progressed();
        take(bytes);
    }
}

void HttpGet::take(const QByteArray& bytes) {
    const bool headPending = m_reader.state() == HttpAnswerReader::State::Head;
    std::string body;
    m_reader.read(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), body);
    const HttpAnswerReader::State state = m_reader.state();
    if (headPending &&
        (state == HttpAnswerReader::State::Body || state == HttpAnswerReader::State::Complete)) {
        if (IsCoded(head())) {
            m_inflater = std::make_unique<BodyInflater>();
        }
        emit headArrived();
        if (m_stopped) {
            return;
        }
    }
    if (!body.empty() && !handOn(body)) {
        return;
    }
    switch (state) {
    case HttpAnswerReader::State::Complete:
        finishBody();
        break;
    case HttpAnswerReader::State::HeadTooLarge:
        end(End::HeadTooLarge);
        break;
    case HttpAnswerReader::State::Malformed:
        end(End::Malformed);
        break;
    case HttpAnswerReader::State::Head:
    case HttpAnswerReader::State::Body:
        break;
    }
}

// False once nothing more is to be handed on.
bool HttpGet::handOn(const std::string& body) {
    if (!m_inflater) {
        emit bodyArrived(QByteArray::fromStdString(body));
        return !m_stopped;
    }
    m_inflaterFed = true;
    const BodyInflater::Result result = m_inflater->inflate(body, [this](std::string_view piece) {
        emit bodyArrived(QByteArray(piece.data(), static_cast<qsizetype>(piece.size())));
        return !m_stopped;
    });
    if (result == BodyInflater::Result::Corrupt) {
        end(End::Malformed);
    }
    return !m_stopped;
}

void HttpGet::finishBody() {
    // Coded data that stops short of its end is a body cut short.
    end(m_inflater && m_inflaterFed && !m_inflater->ended() ? End::Malformed : End::Complete);
}

void HttpGet::onClosed() {
    readAnswer();
    if (m_stopped) {
        return;
    }
    m_reader.close();
    if (m_reader.state() == HttpAnswerReader::State::Complete) {
        finishBody();
    } else {
        end(End::ConnectionFailed);
    }
}

void HttpGet::end(End how) {
    if (m_stopped) {
        return;
    }
    abort();
    emit ended(how);
}

} // namespace tamsik
