#include "subscriptions/ui/Downloader.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <string_view>
#include <utility>

#include <QSaveFile>

#include "subscriptions/core/DownloadStatus.h"
#include "subscriptions/core/HttpAnswerHead.h"
#include "subscriptions/core/UpdateSchedule.h"
#include "support/core/Version.h"
#include "support/ui/OwnerOnlyFile.h"

namespace tamsik {
namespace {

constexpr int kMaxRedirects = 10;

bool IsWebAddress(const QUrl& url) {
    const QString scheme = url.scheme();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

bool IsRedirect(int code) {
    return code == 301 || code == 302 || code == 303 || code == 305 || code == 307 || code == 308;
}

bool IsOnHost(const QUrl& url, const QString& host) {
    return QString::compare(url.host(), host, Qt::CaseInsensitive) == 0;
}

// Basic is the one scheme answered. A field may offer several, separated by commas.
bool OffersBasic(const HttpAnswerHead& head) {
    return std::ranges::any_of(head.values("WWW-Authenticate"), [](const std::string& challenges) {
        const QList<QByteArray> items = QByteArray::fromStdString(challenges).split(',');
        return std::ranges::any_of(items, [](const QByteArray& item) {
            return item.trimmed().split(' ').first().toLower() == "basic";
        });
    });
}

// A header value is text on one line; anything else would end the header and start another one.
bool IsHeaderValue(const QString& text) {
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) {
        const char16_t code = c.unicode();
        return code == u'\t' || (code >= 0x20 && code != 0x7F && code <= 0xFF);
    });
}

void AddValidatorField(QList<std::pair<QByteArray, QByteArray>>& fields, const char* name,
                       const QString& validator) {
    if (IsHeaderValue(validator)) {
        fields.append({name, validator.toLatin1()});
    }
}

DownloadStatus StatusOfHttpFailure(int code) {
    if (code == 401 || code == 407) {
        return DownloadStatus::CredentialsNeeded;
    }
    return DownloadStatusFromHttp(code);
}

DownloadStatus StatusOfEnd(HttpGet::End end) {
    switch (end) {
    case HttpGet::End::Complete:
        return DownloadStatus::Complete;
    case HttpGet::End::HostNotFound:
        return DownloadStatus::HostNotFound;
    case HttpGet::End::ConnectionFailed:
        return DownloadStatus::ConnectionFailed;
    case HttpGet::End::CertificateNotTrusted:
        return DownloadStatus::CertificateNotTrusted;
    case HttpGet::End::HeadTooLarge:
        return DownloadStatus::HeaderTooLarge;
    case HttpGet::End::Malformed:
        break;
    }
    return DownloadStatus::NetworkError;
}

// Header values are read as Latin-1, byte for byte.
QString Latin1(const std::optional<std::string>& value) {
    return value ? QString::fromLatin1(value->data(), static_cast<qsizetype>(value->size())) : QString();
}

} // namespace

Downloader::Downloader(QObject* parent)
    : QObject(parent) {
    m_stallTimer.setSingleShot(true);
    m_deadlineTimer.setSingleShot(true);
    m_completionTimer.setSingleShot(true);
    m_completionTimer.setInterval(0);
    connect(&m_stallTimer, &QTimer::timeout, this, [this] { finish(DownloadStatus::TimedOut); });
    connect(&m_deadlineTimer, &QTimer::timeout, this, [this] { finish(DownloadStatus::TimedOut); });
    // Callers may start the next download from their handler, so the downloader is idle first.
    connect(&m_completionTimer, &QTimer::timeout, this, [this] {
        m_busy = false;
        emit downloadComplete(m_status);
    });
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
    m_address = url;
    const QUrl address(url);
    m_host = address.host();
    if (!IsWebAddress(address)) {
        finish(DownloadStatus::UnsupportedAddress);
        return;
    }
    // Opened before anything is fetched: a target that cannot be written fails at once, and the
    // body goes to disk as it arrives.
    m_file = std::make_unique<QSaveFile>(targetFile);
    if (!OpenForOwnerOnly(*m_file)) {
        finish(DownloadStatus::TargetNotWritable);
        return;
    }
    m_fields = {
        {"User-Agent", QByteArray("Tamsik/") +
                           QByteArray(kShortVersion.data(), static_cast<qsizetype>(kShortVersion.size()))}};
    AddValidatorField(m_fields, "If-None-Match", validators.entityTag);
    AddValidatorField(m_fields, "If-Modified-Since", validators.lastModified);
    m_userName = userName;
    m_password = password;
    m_authorization.clear();
    m_redirects = 0;
    m_received = 0;
    m_stallTimer.start(m_limits.stall);
    m_deadlineTimer.start(m_limits.deadline);
    startGet(address);
}

void Downloader::cancel() {
    dropGet();
    m_stallTimer.stop();
    m_deadlineTimer.stop();
    m_completionTimer.stop();
    m_file.reset();
    m_busy = false;
}

void Downloader::startGet(const QUrl& address) {
    QList<std::pair<QByteArray, QByteArray>> fields = m_fields;
    // Credentials go to the host the user named, never to one a redirect led to.
    if (!m_authorization.isEmpty() && IsOnHost(address, m_host)) {
        fields.append({"Authorization", m_authorization});
    }
    m_get = new HttpGet(address, std::move(fields), this);
    connect(m_get, &HttpGet::progressed, this, [this] { m_stallTimer.start(); });
    connect(m_get, &HttpGet::headArrived, this, &Downloader::onHead);
    connect(m_get, &HttpGet::bodyArrived, this, &Downloader::onBody);
    connect(m_get, &HttpGet::ended, this, &Downloader::onEnded);
    m_get->start();
}

// Only the answer that is the file has its body read: any other ends the download at its head.
void Downloader::onHead() {
    const HttpAnswerHead& head = m_get->head();
    const int code = head.status;
    if (IsRedirect(code)) {
        if (const std::optional<std::string> location = head.field("Location")) {
            follow(*location);
            return;
        }
    }
    if (code == 401 && answerChallenge(head)) {
        return;
    }
    readRetryAfter(head);
    if (code == 304) {
        readValidators(head);
        finish(DownloadStatus::NotModified);
        return;
    }
    if (code < 200 || code >= 300) {
        finish(code >= 300 ? StatusOfHttpFailure(code) : DownloadStatus::NetworkError);
        return;
    }
    const std::optional<std::int64_t> length = m_get->bodyLength();
    if (length && *length > m_limits.maxBytes) {
        finish(DownloadStatus::TooLarge);
    }
}

// The size limit counts the decoded bytes, so it also stops a small gzip body that inflates to
// gigabytes.
void Downloader::onBody(const QByteArray& bytes) {
    m_received += bytes.size();
    if (m_received > m_limits.maxBytes) {
        finish(DownloadStatus::TooLarge);
        return;
    }
    if (m_file->write(bytes) != bytes.size()) {
        finish(DownloadStatus::TargetNotWritable);
        return;
    }
    const std::optional<std::int64_t> total = m_get->bodyLength();
    if (total && *total > 0) {
        const double progress =
            std::clamp(100.0 * static_cast<double>(m_received) / static_cast<double>(*total), 0.0, 100.0);
        emit downloadProgress(progress, m_received, *total);
    }
}

void Downloader::onEnded(HttpGet::End end) {
    if (end == HttpGet::End::CertificateNotTrusted) {
        m_answer.failure.tlsError = m_get->certificateErrors().toStdString();
    }
    if (end != HttpGet::End::Complete) {
        finish(StatusOfEnd(end));
        return;
    }
    if (!m_file->commit()) {
        finish(DownloadStatus::TargetNotWritable);
        return;
    }
    readValidators(m_get->head());
    finish(DownloadStatus::Complete);
}

// Only http and https are followed, and never from https to http.
void Downloader::follow(const std::string& location) {
    const QUrl from = m_get->url();
    const QUrl next = from.resolved(QUrl(
        QString::fromUtf8(location.data(), static_cast<qsizetype>(location.size())), QUrl::TolerantMode));
    if (m_redirects == kMaxRedirects) {
        finish(DownloadStatus::TooManyRedirects);
        return;
    }
    if (!IsWebAddress(next) ||
        (from.scheme() == QLatin1String("https") && next.scheme() == QLatin1String("http"))) {
        finish(DownloadStatus::RedirectRefused);
        return;
    }
    ++m_redirects;
    dropGet();
    startGet(next);
}

// A challenge left unanswered ends the download with 401. A challenge after the credentials
// were sent means the server refused them.
bool Downloader::answerChallenge(const HttpAnswerHead& head) {
    const QUrl address = m_get->url();
    if (!m_authorization.isEmpty() || m_userName.isEmpty() || m_password.isEmpty() ||
        !IsOnHost(address, m_host) || !OffersBasic(head)) {
        return false;
    }
    m_authorization = "Basic " + (m_userName + ':' + m_password).toUtf8().toBase64();
    dropGet();
    startGet(address);
    return true;
}

// A server that is overloaded (503) or rations its clients (429) may say when to come back.
void Downloader::readRetryAfter(const HttpAnswerHead& head) {
    if (head.status != 429 && head.status != 503) {
        return;
    }
    const std::optional<std::string> value = head.field("Retry-After");
    if (!value || value->empty()) {
        return;
    }
    const auto received = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    m_answer.retryAfter = RetryAfterUntil(*value, received);
}

// Kept byte for byte, to be sent back the same way.
void Downloader::readValidators(const HttpAnswerHead& head) {
    m_answer.validators.entityTag = Latin1(head.field("ETag"));
    m_answer.validators.lastModified = Latin1(head.field("Last-Modified"));
}

void Downloader::finish(DownloadStatus result) {
    if (result != DownloadStatus::Complete && result != DownloadStatus::NotModified) {
        m_answer.failure.address = m_address.toStdString();
        // The request that failed: after a redirect, on the host it led to.
        m_answer.failure.host = (m_get != nullptr ? m_get->url().host() : m_host).toStdString();
    }
    dropGet();
    m_stallTimer.stop();
    m_deadlineTimer.stop();
    // A file that was not committed takes its temporary file with it.
    m_file.reset();
    m_status = result;
    m_completionTimer.start();
}

// The connection closes here and now; the object goes once the signal it may be emitting returns.
void Downloader::dropGet() {
    if (m_get == nullptr) {
        return;
    }
    HttpGet* running = std::exchange(m_get, nullptr);
    running->disconnect(this);
    running->abort();
    running->deleteLater();
}

} // namespace tamsik
