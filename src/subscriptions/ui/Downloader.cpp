#include "subscriptions/ui/Downloader.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <string_view>
#include <utility>

#include <QAuthenticator>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QUrl>

#include "subscriptions/core/DownloadStatus.h"
#include "subscriptions/core/UpdateSchedule.h"

namespace tamsik {
namespace {

namespace status = download_status;

constexpr char kUserAgent[] = "Tamsik/3.1";
constexpr int kMaxRedirects = 10;
// What Qt may hold of a body that this side has not read yet. Without a bound its network
// thread reads as fast as the server sends, and an endless body over a fast link fills the
// memory long before the handlers here have counted the size limit. The bound also keeps each
// piece of a gzip body small once inflated: Qt inflates all it has read at once, and a KiB of a
// gzip bomb inflates to a MiB.
constexpr qint64 kReadBufferBytes = qint64{4} * 1024;

bool IsWebAddress(const QUrl& url) {
    const QString scheme = url.scheme();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

// 0 until the server's status line has arrived.
int HttpStatus(const QNetworkReply& reply) {
    return reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

// A header value is text on one line; anything else would end the header and start another one.
bool IsHeaderValue(const QString& text) {
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) {
        const char16_t code = c.unicode();
        return code == u'\t' || (code >= 0x20 && code != 0x7F && code <= 0xFF);
    });
}

void SetValidatorHeader(QNetworkRequest& request, const char* name, const QString& validator) {
    if (IsHeaderValue(validator)) {
        request.setRawHeader(name, validator.toLatin1());
    }
}

std::int32_t StatusOfHttpFailure(int code) {
    if (code == 401 || code == 407) {
        return status::kCredentialsNeeded;
    }
    return code;
}

std::int32_t StatusOfNetworkError(const QNetworkReply& reply) {
    switch (reply.error()) {
    case QNetworkReply::HostNotFoundError:
        return status::kHostNotFound;
    case QNetworkReply::AuthenticationRequiredError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
        return status::kCredentialsNeeded;
    case QNetworkReply::TooManyRedirectsError:
        return status::kTooManyRedirects;
    case QNetworkReply::InsecureRedirectError:
    // The address given to `download` is known to be http or https, so an unknown protocol can
    // only come from a redirect.
    case QNetworkReply::ProtocolUnknownError:
        return status::kRedirectRefused;
    case QNetworkReply::TimeoutError:
    case QNetworkReply::ProxyTimeoutError:
        return status::kTimedOut;
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
        return status::kConnectionFailed;
    default:
        break;
    }
    const int code = HttpStatus(reply);
    return code >= 400 ? StatusOfHttpFailure(code) : status::kNetworkError;
}

} // namespace

Downloader::Downloader(QObject* parent)
    : QObject(parent) {
    m_stallTimer.setSingleShot(true);
    m_deadlineTimer.setSingleShot(true);
    m_completionTimer.setSingleShot(true);
    m_completionTimer.setInterval(0);
    connect(&m_stallTimer, &QTimer::timeout, this, [this] { finish(status::kTimedOut); });
    connect(&m_deadlineTimer, &QTimer::timeout, this, [this] { finish(status::kTimedOut); });
    // Callers may start the next download from their handler, so the downloader is idle first.
    connect(&m_completionTimer, &QTimer::timeout, this, [this] {
        m_busy = false;
        emit downloadComplete(m_status);
    });
    connect(&m_manager, &QNetworkAccessManager::authenticationRequired, this, &Downloader::answerChallenge);
}

Downloader::~Downloader() {
    cancel();
}

void Downloader::download(const QString& url, int option, const QString& targetFile, const QString& userName,
                          const QString& password) {
    download(url, option, targetFile, userName, password, DownloadValidators{});
}

void Downloader::download(const QString& url, int /*option*/, const QString& targetFile,
                          const QString& userName, const QString& password,
                          const DownloadValidators& validators) {
    cancel();
    m_busy = true;
    m_answer = DownloadAnswer{};
    const QUrl address(url);
    if (!IsWebAddress(address)) {
        finish(status::kUnsupportedAddress);
        return;
    }
    // Opened before anything is fetched: a target that cannot be written fails at once, and the
    // body goes to disk as it arrives.
    m_file = std::make_unique<QSaveFile>(targetFile);
    if (!m_file->open(QIODevice::WriteOnly)) {
        finish(status::kTargetNotWritable);
        return;
    }
    // Credentials that a server accepted in an earlier download must not be sent again unasked.
    m_manager.clearAccessCache();
    m_host = address.host();
    m_userName = userName;
    m_password = password;
    m_challenges = 0;
    m_received = 0;

    QNetworkRequest request(address);
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArray(kUserAgent));
    // Qt follows only http and https redirects, and this policy also refuses https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    SetValidatorHeader(request, "If-None-Match", validators.entityTag);
    SetValidatorHeader(request, "If-Modified-Since", validators.lastModified);
    // The size limit counts the decoded bytes, so it already stops a small gzip body that
    // inflates to gigabytes. Qt's own check of the compression ratio, from 10 MiB decoded on,
    // would end such a reply without ever reporting it finished, and the download would then
    // wait for its stall time-out instead of ending at the limit.
    request.setDecompressedSafetyCheckThreshold(-1);
    m_reply = m_manager.get(request);
    m_reply->setReadBufferSize(kReadBufferBytes);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &Downloader::onMetaDataChanged);
    connect(m_reply, &QNetworkReply::readyRead, this, &Downloader::onReadyRead);
    connect(m_reply, &QNetworkReply::downloadProgress, this, &Downloader::onProgress);
    connect(m_reply, &QNetworkReply::redirected, this, [this] { m_stallTimer.start(); });
    connect(m_reply, &QNetworkReply::encrypted, this, [this] { m_stallTimer.start(); });
    connect(m_reply, &QNetworkReply::finished, this, &Downloader::onFinished);
    m_stallTimer.start(m_limits.stall);
    m_deadlineTimer.start(m_limits.deadline);
}

void Downloader::cancel() {
    dropReply();
    m_stallTimer.stop();
    m_deadlineTimer.stop();
    m_completionTimer.stop();
    m_file.reset();
    m_busy = false;
}

void Downloader::answerChallenge(QNetworkReply* reply, QAuthenticator* authenticator) {
    if (reply != m_reply) {
        return;
    }
    m_stallTimer.start();
    ++m_challenges;
    // A challenge left unanswered ends the download with 401. A second one means the server
    // refused what it was given. The credentials are for the host the user named, never for one
    // a redirect led to.
    if (m_challenges > 1 || m_userName.isEmpty() || m_password.isEmpty() ||
        QString::compare(reply->url().host(), m_host, Qt::CaseInsensitive) != 0) {
        return;
    }
    authenticator->setUser(m_userName);
    authenticator->setPassword(m_password);
}

void Downloader::onMetaDataChanged() {
    m_stallTimer.start();
    acceptsBody();
}

void Downloader::onReadyRead() {
    m_stallTimer.start();
    if (acceptsBody()) {
        writeBody();
    } else if (m_reply != nullptr) {
        // The body of an answer that is not the file is dropped as it comes.
        m_reply->readAll();
    }
}

void Downloader::onProgress(qint64 received, qint64 total) {
    m_stallTimer.start();
    const int code = HttpStatus(*m_reply);
    if (total <= 0 || code < 200 || code >= 300) {
        return;
    }
    const double progress =
        std::clamp(100.0 * static_cast<double>(received) / static_cast<double>(total), 0.0, 100.0);
    emit downloadProgress(progress, received, total);
}

void Downloader::onFinished() {
    const int code = HttpStatus(*m_reply);
    readRetryAfter(code);
    if (m_reply->error() != QNetworkReply::NoError) {
        finish(StatusOfNetworkError(*m_reply));
        return;
    }
    if (code == status::kNotModified) {
        readValidators();
        finish(status::kNotModified);
        return;
    }
    if (code < 200 || code >= 300) {
        finish(code >= 300 ? StatusOfHttpFailure(code) : status::kNetworkError);
        return;
    }
    if (!acceptsBody() || !writeBody()) {
        return;
    }
    if (!m_file->commit()) {
        finish(status::kTargetNotWritable);
        return;
    }
    readValidators();
    finish(status::kComplete);
}

// A server that is overloaded (503) or rations its clients (429) may say when to come back.
void Downloader::readRetryAfter(int httpStatus) {
    if (httpStatus != 429 && httpStatus != 503) {
        return;
    }
    const QByteArray value = m_reply->rawHeader("Retry-After");
    if (value.isEmpty()) {
        return;
    }
    const auto received = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    m_answer.retryAfter = RetryAfterUntil(
        std::string_view(value.constData(), static_cast<std::size_t>(value.size())), received);
}

// Kept byte for byte, to be sent back the same way.
void Downloader::readValidators() {
    m_answer.validators.entityTag = QString::fromLatin1(m_reply->rawHeader("ETag"));
    m_answer.validators.lastModified = QString::fromLatin1(m_reply->rawHeader("Last-Modified"));
}

// True when the answer is the file itself, which the status tells before any of the body is
// read. An announced length over the limit ends the download here. The answers that are not the
// file (error pages, redirects) are left to end on their own: Qt reports their status once more
// when they finish, and aborting them earlier only makes it complain.
bool Downloader::acceptsBody() {
    const int code = HttpStatus(*m_reply);
    if (code < 200 || code >= 300) {
        return false;
    }
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() > m_limits.maxBytes) {
        finish(status::kTooLarge);
        return false;
    }
    return true;
}

bool Downloader::writeBody() {
    const QByteArray chunk = m_reply->readAll();
    m_received += chunk.size();
    if (m_received > m_limits.maxBytes) {
        finish(status::kTooLarge);
        return false;
    }
    if (m_file->write(chunk) != chunk.size()) {
        finish(status::kTargetNotWritable);
        return false;
    }
    return true;
}

void Downloader::finish(std::int32_t result) {
    dropReply();
    m_stallTimer.stop();
    m_deadlineTimer.stop();
    // A file that was not committed takes its temporary file with it.
    m_file.reset();
    m_status = result;
    m_completionTimer.start();
}

void Downloader::dropReply() {
    if (m_reply == nullptr) {
        return;
    }
    QNetworkReply* reply = std::exchange(m_reply, nullptr);
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
}

} // namespace tamsik
