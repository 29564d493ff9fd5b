#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>

#include "subscriptions/core/DownloadFailure.h"
#include "subscriptions/core/DownloadStatus.h"
#include "subscriptions/ui/HttpGet.h"

class QSaveFile;

namespace tamsik {

// Bounds on one download; each one reached ends the download with its own failure status.
struct DownloadLimits {
    // Longest time without a single byte, the connection phase included.
    std::chrono::milliseconds stall{30'000};
    // Longest time for the whole download, redirects included.
    std::chrono::milliseconds deadline{120'000};
    // Largest body, counted after gzip or deflate decoding.
    std::int64_t maxBytes = std::int64_t{32} * 1024 * 1024;
};

// What identifies the copy of a file the caller already holds: the ETag and Last-Modified texts
// of the answer that brought it, kept as they came (Latin-1, as HTTP headers are read). They are
// sent as If-None-Match and If-Modified-Since; an empty text is not sent, and neither is a text
// that cannot be a header value (feeds.xml edited by hand with a line break in it).
struct DownloadValidators {
    QString entityTag;
    QString lastModified;
};

// What the last answer said besides its body.
struct DownloadAnswer {
    // Only from an answer that brought the whole file (200) or confirmed the caller's copy (304):
    // the ETag of an error page or of a body cut short does not describe the file. Empty when the
    // answer had none, so the caller keeps the ones it holds.
    DownloadValidators validators;
    // Only for 429 and 503: the instant the server's Retry-After names, never before the answer
    // and at most kLongestRetryAfter after it. Nothing when the header is missing or unreadable.
    std::optional<std::chrono::sys_seconds> retryAfter;
    // Only for a download that failed: what its message names (the address, the host it failed
    // on, why the certificate was refused).
    DownloadFailure failure;
};

// Fetches one http or https address into a local file, in the background on the event loop, and
// reports the outcome with one `downloadComplete`. The target file is replaced only by a body
// received in full; any failure or cancel leaves it as it was, and closes the connection at once.
// The file is its owner's alone. Owns the running request and the file being written; one
// download runs at a time, and starting another one drops the running one.
class Downloader : public QObject {
    Q_OBJECT
public:
    explicit Downloader(QObject* parent = nullptr);
    ~Downloader() override;

    // Starts fetching `url` into `targetFile` (a full path) and returns at once. `option` has no
    // meaning; callers pass 0. A user name and a password, when both are given, answer the
    // server's request for Basic credentials, and only from the host of `url`. A download still
    // running is cancelled first, without its `downloadComplete`.
    // No validators are sent: the server answers with the whole file.
    void download(const QString& url, int option, const QString& targetFile, const QString& userName,
                  const QString& password);
    // The same in one request, asking the server to answer 304 (`DownloadStatus::NotModified`)
    // instead when the copy `validators` describe is still current.
    void download(const QString& url, int option, const QString& targetFile, const QString& userName,
                  const QString& password, const DownloadValidators& validators);

    // Drops the running download; its `downloadComplete` never comes.
    void cancel();

    // True from `download` until its `downloadComplete` is emitted or it is cancelled.
    bool isBusy() const { return m_busy; }

    // The answer of the download whose `downloadComplete` came last; empty again from `download`
    // on. A download that never got an answer (time-out, unknown host, ...) has only its failure.
    const DownloadAnswer& answer() const { return m_answer; }

    // Takes effect at the next `download`.
    void setLimits(const DownloadLimits& limits) { m_limits = limits; }

signals:
    // While the body arrives, when the server announced its length: `progress` from 0 to 100.
    void downloadProgress(double progress, qint64 received, qint64 total);
    // Once per download that was not cancelled, always from the event loop, never from within
    // `download`. The downloader is idle again when this is emitted.
    void downloadComplete(tamsik::DownloadStatus status);

private:
    void startGet(const QUrl& address);
    void onHead();
    void onBody(const QByteArray& bytes);
    void onEnded(HttpGet::End end);
    void follow(const std::string& location);
    bool answerChallenge(const HttpAnswerHead& head);
    void readRetryAfter(const HttpAnswerHead& head);
    void readValidators(const HttpAnswerHead& head);
    void finish(DownloadStatus status);
    void dropGet();

    DownloadLimits m_limits;
    DownloadAnswer m_answer;
    QTimer m_stallTimer;
    QTimer m_deadlineTimer;
    QTimer m_completionTimer;
    HttpGet* m_get = nullptr;
    std::unique_ptr<QSaveFile> m_file;
    // Sent with every request of the download, redirects included.
    QList<std::pair<QByteArray, QByteArray>> m_fields;
    QString m_host;
    // As `download` was given it.
    QString m_address;
    QString m_userName;
    QString m_password;
    // Once a challenge was answered: sent to m_host from then on.
    QByteArray m_authorization;
    int m_redirects = 0;
    std::int64_t m_received = 0;
    DownloadStatus m_status = DownloadStatus::Complete;
    bool m_busy = false;
};

} // namespace tamsik
