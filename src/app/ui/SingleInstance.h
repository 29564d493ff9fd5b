#pragma once

#include <memory>

#include <QObject>
#include <QString>

class QLocalServer;
class QLockFile;

namespace tamsik {

// One running instance per user and data directory. The first start takes a lock file and, once
// its main window is ready, answers later starts on a local socket; a later start hands the
// running instance its command-line text and ends.
//
// Owns the lock and, from MarkInstanceWindow on, the server and the connections of later starts;
// release() or the destructor gives both up. Both live in the user's runtime directory: a local
// file system, so QLockFile can tell a lock left by a crashed instance (its process is gone) and
// take it over, and nothing is left in a data directory that a portable install carries along.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // The whole hand-over, connection to answer, is bounded by this.
    static constexpr int kHandOverTimeoutMs = 5000;

    explicit SingleInstance(QObject* parent = nullptr);
    ~SingleInstance() override;

    // Takes the lock for `dataDirectory` (which need not exist yet). True when no other instance
    // holds it; this instance then keeps it until release(). Also true when the lock cannot be
    // written at all, so that a read-only runtime directory never keeps the program from starting.
    [[nodiscard]] bool IsFirstInstance(const QString& dataDirectory);

    // Call once the main window can take hand-overs: from here on a later start finds this
    // instance, and before it a later start ends without handing anything over. False when the
    // server cannot listen; the program then simply runs alone.
    bool MarkInstanceWindow();

    // A later start: sends `text` to the running instance, UTF-8, at most `timeoutMs` in all. An
    // empty text only asks for the running window. False when no instance answered in time (none
    // listening yet, or a hung one); the caller ends either way.
    bool handOver(const QString& text, int timeoutMs = kHandOverTimeoutMs);

    // Stops answering and gives the lock up; the last step of the shutdown.
    void release();

    // The socket a running instance listens on for `dataDirectory`.
    static QString serverName(const QString& dataDirectory);

signals:
    // A later start asked for the window; sent before commandLineReceived.
    void activationRequested();
    // A later start's non-empty command-line text, for OpenFromCommandLine.
    void commandLineReceived(const QString& text);

private:
    void acceptConnections();
    void deliver(const QString& text);

    QString m_serverName;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
};

} // namespace tamsik
