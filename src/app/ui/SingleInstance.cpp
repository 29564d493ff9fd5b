#include "app/ui/SingleInstance.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QTimer>
#include <QtEndian>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

#include "support/ui/FilePaths.h"

namespace tamsik {
namespace {

// A hand-over is a 32-bit big-endian byte count followed by that many bytes of UTF-8 text; the
// running instance answers with this one byte once it has the whole text.
constexpr char kReceived = '\x06';
constexpr qsizetype kLengthBytes = 4;
// Far beyond any command line; a bigger count is not one of ours and is refused before buffering.
constexpr quint32 kLargestText = 1U << 20U;

QString CurrentUser() {
#ifdef Q_OS_UNIX
    return QString::number(getuid());
#else
    return qEnvironmentVariable("USERNAME");
#endif
}

// "~/flux", "~/flux/" and a symbolic link to it are one data directory. The directory may not
// exist yet on the very first start; its existing part is resolved all the same, so the name
// does not change once it has been created.
QString CanonicalDirectory(const QString& dataDirectory) {
    std::error_code error;
    const std::filesystem::path resolved =
        std::filesystem::weakly_canonical(std::filesystem::absolute(ToPath(dataDirectory), error), error);
    return QDir::cleanPath(error ? QDir(dataDirectory).absolutePath() : ToQString(resolved));
}

// Short enough for a socket address (108 bytes) under /run/user/<uid>.
QString InstanceStem(const QString& dataDirectory) {
    QString directory = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (directory.isEmpty()) {
        directory = QDir::tempPath();
    }
    const QByteArray identity =
        (CurrentUser() + QLatin1Char('\n') + CanonicalDirectory(dataDirectory)).toUtf8();
    const QByteArray digest = QCryptographicHash::hash(identity, QCryptographicHash::Sha256).toHex().left(16);
    return directory + QStringLiteral("/tamsik-") + QString::fromLatin1(digest);
}

int Remaining(const QDeadlineTimer& deadline) {
    return static_cast<int>(std::max<qint64>(0, deadline.remainingTime()));
}

} // namespace

SingleInstance::SingleInstance(QObject* parent)
    : QObject(parent) {
}

SingleInstance::~SingleInstance() {
    release();
}

QString SingleInstance::serverName(const QString& dataDirectory) {
    return InstanceStem(dataDirectory) + QStringLiteral(".socket");
}

bool SingleInstance::IsFirstInstance(const QString& dataDirectory) {
    if (m_lock && m_lock->isLocked()) {
        return true;
    }
    m_serverName = serverName(dataDirectory);
    m_lock = std::make_unique<QLockFile>(InstanceStem(dataDirectory) + QStringLiteral(".lock"));
    // The lock is held for the whole run. By default QLockFile calls a lock older than 30 s stale
    // even while its owner lives, and only the owner's flock then keeps it, which not every file
    // system has. Only a dead owner makes it stale.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0)) {
        return true;
    }
    if (m_lock->error() == QLockFile::LockFailedError) {
        return false;
    }
    qWarning("Tamsik: cannot write the instance lock %s; this instance runs without it",
             qPrintable(QDir::toNativeSeparators(m_lock->fileName())));
    return true;
}

bool SingleInstance::MarkInstanceWindow() {
    if (m_server != nullptr) {
        return true;
    }
    if (m_serverName.isEmpty()) {
        return false;
    }
    // No access option: the runtime directory is the user's alone already, and with one Qt binds
    // elsewhere and renames over whatever socket is there, a live instance's included.
    auto server = std::make_unique<QLocalServer>(this);
    bool listening = server->listen(m_serverName);
    // A crashed instance leaves its socket file behind. Only the holder of the lock may take the
    // name over; without the lock the socket may well be a live instance's.
    if (!listening && server->serverError() == QAbstractSocket::AddressInUseError && m_lock &&
        m_lock->isLocked()) {
        QLocalServer::removeServer(m_serverName);
        listening = server->listen(m_serverName);
    }
    if (!listening) {
        qWarning("Tamsik: cannot listen on %s: %s", qPrintable(QDir::toNativeSeparators(m_serverName)),
                 qPrintable(server->errorString()));
        return false;
    }
    m_server = server.release();
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
    return true;
}

void SingleInstance::acceptConnections() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        // The socket is the server's child; it goes when its peer does, or with the server.
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // A peer that connects and never finishes its message must not hold a socket for ever.
        QTimer::singleShot(kHandOverTimeoutMs, socket, &QLocalSocket::abort);
        auto received = std::make_shared<QByteArray>();
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, received] {
            received->append(socket->readAll());
            if (received->size() < kLengthBytes) {
                return;
            }
            const quint32 length = qFromBigEndian<quint32>(received->constData());
            const qsizetype expected = kLengthBytes + static_cast<qsizetype>(length);
            if (length > kLargestText || received->size() > expected) {
                socket->abort();
                socket->deleteLater();
                return;
            }
            if (received->size() < expected) {
                return;
            }
            const QString text = QString::fromUtf8(received->constData() + kLengthBytes, length);
            received->clear();
            socket->write(&kReceived, 1);
            socket->disconnectFromServer();
            // Delivered from the event loop rather than from inside the socket's signal: what the
            // window does with the text may open a message box, whose own event loop could
            // otherwise delete this socket under our feet.
            QMetaObject::invokeMethod(
                this, [this, text] { deliver(text); }, Qt::QueuedConnection);
        });
    }
}

void SingleInstance::deliver(const QString& text) {
    if (m_server == nullptr) {
        return; // shutting down: the window no longer takes anything
    }
    emit activationRequested();
    // An empty text (a start without argument) only asks for the window.
    if (!text.isEmpty()) {
        emit commandLineReceived(text);
    }
}

bool SingleInstance::handOver(const QString& text, int timeoutMs) {
    if (m_serverName.isEmpty()) {
        return false;
    }
    const QDeadlineTimer deadline(std::max(0, timeoutMs));
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    if (!socket.waitForConnected(Remaining(deadline))) {
        return false;
    }
    const QByteArray bytes = text.toUtf8();
    QByteArray frame(kLengthBytes, '\0');
    qToBigEndian<quint32>(static_cast<quint32>(bytes.size()), frame.data());
    frame += bytes;
    socket.write(frame);
    while (socket.bytesToWrite() > 0) {
        if (deadline.hasExpired() || !socket.waitForBytesWritten(Remaining(deadline))) {
            return false;
        }
    }
    while (socket.bytesAvailable() < 1) {
        if (deadline.hasExpired() || !socket.waitForReadyRead(Remaining(deadline))) {
            return false;
        }
    }
    char answer = '\0';
    return socket.read(&answer, 1) == 1 && answer == kReceived;
}

void SingleInstance::release() {
    if (m_server != nullptr) {
        // Closed now, so that the next start can listen at once; its sockets go with it.
        m_server->close();
        m_server->deleteLater();
        m_server = nullptr;
    }
    if (m_lock) {
        m_lock->unlock();
        m_lock.reset();
    }
}

} // namespace tamsik
