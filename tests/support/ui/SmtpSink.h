#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace tamsik::test {

// The SMTP server of tests/support/smtp_sink.py on 127.0.0.1 (aiosmtpd), started by the
// constructor with the script's options and stopped with the object. It keeps each message it
// takes in its directory: N.eml as received, N.json as its parser decoded it.
class SmtpSink {
public:
    explicit SmtpSink(const QStringList& options = {});
    ~SmtpSink();
    SmtpSink(const SmtpSink&) = delete;
    SmtpSink& operator=(const SmtpSink&) = delete;

    // 0 when the server did not start.
    int port() const { return m_port; }
    QString directory() const { return m_directory.path(); }
    // What the server printed since the last call, both channels.
    QByteArray output();
    // The messages taken so far, decoded, in the order they came.
    QList<QJsonObject> messages() const;
    // Message `n` (from 1) as it was received.
    QByteArray raw(int n) const;

private:
    QTemporaryDir m_directory;
    QProcess m_process;
    int m_port = 0;
};

} // namespace tamsik::test
