#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include "subscriptions/core/BodyInflater.h"
#include "subscriptions/core/HttpAnswerReader.h"

class QSslSocket;

namespace tamsik {

// One GET over a connection of its own, plain for http and TLS for https, on the event loop of
// the thread that makes it: it reports the answer's head, then its body with gzip and deflate
// undone, a piece at a time, then how it ended. It reads from the connection only as fast as it
// hands the bytes on, a few KiB at a time, and holds no more of the header fields than
// kMaxHeaderBytes. `abort` and the destructor close the connection at once, whatever the server
// goes on sending. Owns its socket.
class HttpGet : public QObject {
    Q_OBJECT
public:
    enum class End {
        Complete,
        HostNotFound,
        // Refused, reset, TLS failed for another reason than the certificate, or closed before the
        // end of the answer.
        ConnectionFailed,
        // The TLS handshake failed on the server's certificate; `certificateErrors` says why.
        CertificateNotTrusted,
        HeadTooLarge,
        // Not HTTP/1.x, or a body whose framing or coding does not read.
        Malformed,
    };

    // `fields` go into the request after Host, as they are.
    HttpGet(const QUrl& url, QList<std::pair<QByteArray, QByteArray>> fields, QObject* parent = nullptr);
    ~HttpGet() override;

    // Connects and sends the request. A failure found at once is reported from within.
    void start();
    // Closes the connection at once; nothing more is reported.
    void abort();

    const QUrl& url() const { return m_url; }
    // From `headArrived` on.
    const HttpAnswerHead& head() const { return m_reader.head(); }
    // The length of the body as announced, once decoded; nothing when it was not announced or the
    // body is content-coded.
    std::optional<std::int64_t> bodyLength() const;
    // Why the server's certificate was refused, each reason in the TLS layer's words; empty
    // unless the handshake met a certificate it could not verify.
    const QString& certificateErrors() const { return m_certificateErrors; }

signals:
    // A sign of life: the connection made, TLS set up, bytes received.
    void progressed();
    void headArrived();
    void bodyArrived(const QByteArray& bytes);
    // Once, unless aborted first; the connection is closed by then.
    void ended(tamsik::HttpGet::End end);

private:
    void sendRequest();
    void readAnswer();
    void take(const QByteArray& bytes);
    bool handOn(const std::string& body);
    void finishBody();
    void onClosed();
    void end(End how);

    QUrl m_url;
    QList<std::pair<QByteArray, QByteArray>> m_fields;
    QSslSocket* m_socket = nullptr;
    QString m_certificateErrors;
    HttpAnswerReader m_reader;
    std::unique_ptr<BodyInflater> m_inflater;
    bool m_inflaterFed = false;
    bool m_stopped = false;
};

} // namespace tamsik
