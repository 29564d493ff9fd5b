#include "subscriptions/ui/Downloader.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QNetworkProxy>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>

#include "subscriptions/core/DownloadStatus.h"
#include "subscriptions/core/UpdateSchedule.h"
#include "support/ui/FileContents.h"
#include "support/ui/LoopbackHttpServer.h"

using tamsik::Downloader;
using tamsik::DownloadLimits;
using tamsik::DownloadStatus;
using tamsik::DownloadStatusFromHttp;
using tamsik::DownloadValidators;
using tamsik::test::LoopbackHttpServer;
using tamsik::test::ReadFile;
using namespace std::chrono_literals;

namespace {

const std::string kFeed = "<rss version=\"2.0\"><channel><title>Flux</title></channel></rss>\n";
// Stands in the target before each test. Finding it again afterwards shows that a download which
// brought no file left the target alone.
const QByteArray kOldTarget = "<rss>ancien contenu</rss>";
const std::string kUser = "lecteur";
const std::string kPassword = "s3cret";
// The redirect routes are built one longer than this, so /hop/10 and /hop/11 lie on either side of
// the limit the tests expect. Those two addresses are written out in the rows and have to change
// with it.
constexpr int kRedirectsAllowed = 10;
// A quarter of the 1 MiB in kTestLimits, so /large passes the size limit.
constexpr std::size_t kLargeSize = 256 * 1024;
constexpr std::size_t kPiece = 1024;
constexpr auto kPiecePause = 30ms;
// At 20 ms a byte the whole body takes about 800 ms: longer than a stall limit of 200 ms, although
// no single gap comes near it, and longer than a deadline of 300 ms.
constexpr int kTrickleBytes = 40;
// In milliseconds, and twice the 5 second deadline of the limits used here, so a download that
// hangs should end with its own status before the test gives up waiting.
constexpr int kCompletionWait = 10'000;
// What /conditional says of its file, and validators of an older copy.
const std::string kEntityTag = "\"v2\"";
const std::string kLastModified = "Tue, 05 Mar 2024 08:00:00 GMT";
const std::string kStaleEntityTag = "\"v1\"";
const std::string kEarlierModified = "Mon, 04 Mar 2024 08:00:00 GMT";

// Small enough that the tests of the limits run in milliseconds, large enough for every answer
// that is meant to succeed.
constexpr DownloadLimits kTestLimits{.stall = 2000ms, .deadline = 5000ms, .maxBytes = 1024 * 1024};

// The alphabet does not divide a 16 KiB piece evenly: 16384 leaves 4 when divided by 26, so the
// second piece begins with 'e'. Pieces lost or swapped on the way therefore change the content and
// not just the length.
std::string LargeBody() {
    std::string body(kLargeSize, '\0');
    for (std::size_t i = 0; i < body.size(); ++i) {
        body[i] = static_cast<char>('a' + static_cast<int>(i % 26));
    }
    return body;
}

void AnswerFeed(httplib::Response& response) {
    response.set_content(kFeed, "application/rss+xml");
}

// Answers with the status and headers its query names: status, etag, modified and retry.
void AnswerAsAsked(const httplib::Request& request, httplib::Response& response) {
    // std::stoi throws on text that is not a number, so a row has to pass digits. Without the
    // parameter the answer is a normal 200.
    response.status = request.has_param("status") ? std::stoi(request.get_param_value("status")) : 200;
    const std::pair<const char*, const char*> headers[] = {
        {"etag", "ETag"}, {"modified", "Last-Modified"}, {"retry", "Retry-After"}};
    for (const auto& [param, header] : headers) {
        // A parameter left out leaves the header out altogether, which is not the same as sending
        // it empty.
        if (request.has_param(param)) {
            response.set_header(header, request.get_param_value(param));
        }
    }
    if (response.status == 200) {
        AnswerFeed(response);
    } else {
        response.set_content("indisponible", "text/plain");
    }
}

// A server that sends its file only to a client whose copy is not the current one. If-None-Match
// decides when it is there, as HTTP wants.
void AnswerConditionally(const httplib::Request& request, httplib::Response& response) {
    // Both headers are set before the decision, so a 304 carries them too. The rows that expect
    // validators to be read from a 304 depend on this order.
    response.set_header("ETag", kEntityTag);
    response.set_header("Last-Modified", kLastModified);
    // With a stale "v1" beside the current date the result is false, since the date is not looked
    // at once If-None-Match is there. With neither header the date reads as an empty string, which
    // differs from kLastModified, and the file is sent.
    const bool current = request.has_header("If-None-Match")
                             ? request.get_header_value("If-None-Match") == kEntityTag
                             : request.get_header_value("If-Modified-Since") == kLastModified;
    if (current) {
        response.status = 304;
        return;
    }
    AnswerFeed(response);
}

// Cut to whole seconds because Retry-After and HTTP dates carry nothing finer; a leftover fraction
// would make the exact comparison of dates fail.
std::chrono::sys_seconds Now() {
    return std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
}

// The preferred HTTP date form: "Sun, 10 Mar 2024 12:00:00 GMT".
QString HttpDate(std::chrono::sys_seconds instant) {
    // The C locale keeps day and month names English on every machine, and the inner quotes make
    // GMT literal text instead of format letters. Qt::UTC is needed because the hours would
    // otherwise be local ones labelled GMT.
    return QLocale::c().toString(QDateTime::fromSecsSinceEpoch(instant.time_since_epoch().count(), Qt::UTC),
                                 QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'"));
}

DownloadValidators Validators(const std::string& entityTag, const std::string& lastModified) {
    return {QString::fromStdString(entityTag), QString::fromStdString(lastModified)};
}

// Basic authentication as a protected feed asks for it.
void AnswerProtected(const httplib::Request& request, httplib::Response& response) {
    // Basic authentication sends the Base64 form of name, colon and password, so comparing the
    // whole header checks both at once.
    const std::string expected =
        "Basic " + QByteArray::fromStdString(kUser + ":" + kPassword).toBase64().toStdString();
    if (request.get_header_value("Authorization") == expected) {
        AnswerFeed(response);
        return;
    }
    // The challenge header is what tells the client which kind of credentials to send. Credentials
    // thus travel only in a second request, a count that a test below relies on.
    response.status = 401;
    response.set_header("WWW-Authenticate", "Basic realm=\"Flux privés\"");
    response.set_content("refusé", "text/plain");
}

} // namespace

// One case of an answer and what the download ends with.
struct AnswerCase {
    QString url{};
    DownloadStatus status{};
    // Compared only when the status is 200; with another status the old content is expected
    // instead.
    QByteArray body{};
    QString userName{};
    QString password{};
    // Relative to the directory of the running test, so a row can point into a subdirectory that
    // does not exist.
    QString target = QStringLiteral("feed.xml");
    DownloadLimits limits = kTestLimits;
};
// Qt Test keeps row values in QVariant, which needs the struct to be a known metatype before
// addColumn and QFETCH can use it.
Q_DECLARE_METATYPE(AnswerCase)

// The validators a download is given and the conditional headers its request carries (empty: the
// header is absent). `plain` downloads without validators, as an address opened from the box.
struct ConditionalRequestCase {
    bool plain = false;
    DownloadValidators given{};
    std::string ifNoneMatch{};
    std::string ifModifiedSince{};
};
Q_DECLARE_METATYPE(ConditionalRequestCase)

// A download given validators, what it ends with and the validators it reads from the answer.
struct ValidatedAnswerCase {
    QString url{};
    DownloadValidators given{};
    DownloadStatus status{};
    // Left empty, it demands that no validators are read, not that they go unchecked.
    DownloadValidators read{};
    DownloadLimits limits = kTestLimits;
};
Q_DECLARE_METATYPE(ValidatedAnswerCase)

// An answer's status and Retry-After (empty: none), and the instant read from it: `delay` after
// the answer, or `at`, or nothing.
struct RetryAfterCase {
    int status = 0;
    QString retryAfter{};
    std::optional<std::chrono::seconds> delay{};
    std::optional<std::chrono::sys_seconds> at{};
};
Q_DECLARE_METATYPE(RetryAfterCase)

// Downloads against real HTTP servers on 127.0.0.1 and 127.0.0.2.
class DownloaderTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this once, ahead of the first init, so the servers are shared by all the
    // tests. Whatever a test leaves behind on them has to be undone in init or cleanup.
    void initTestCase() {
        // Whatever the environment says, these downloads stay on the loopback interface.
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        {
            // This server exists only to learn a usable port number. It is destroyed at the end of
            // the block, which leaves the port without a listener for the row that expects a
            // failed connection.
            const LoopbackHttpServer closed;
            QVERIFY(closed.isListening());
            m_closedPort = closed.port();
        }
        m_server = std::make_unique<LoopbackHttpServer>("127.0.0.1");
        // A second loopback address counts as a different host, which the redirect test for
        // credentials needs, and it takes no name lookup.
        m_otherHost = std::make_unique<LoopbackHttpServer>("127.0.0.2");
        QVERIFY(m_server->isListening());
        QVERIFY(m_otherHost->isListening());
        // Handlers run long after this function has returned. Capturing this reference is still
        // valid, because it refers to the object m_server owns and not to a local variable;
        // m_server must therefore not be replaced while routes are in use. Local strings are
        // captured by copy for the same reason.
        LoopbackHttpServer& server = *m_server;

        server.handle("/feed.xml",
                      [](const httplib::Request&, httplib::Response& response) { AnswerFeed(response); });
        const std::string gzipped = LoopbackHttpServer::Gzip(kFeed);
        server.handle("/gzip.xml", [gzipped](const httplib::Request&, httplib::Response& response) {
            response.set_header("Content-Encoding", "gzip");
            response.set_content(gzipped, "application/rss+xml");
        });
        // Four MiB of one letter compress to a few KiB.
        const std::string bomb = LoopbackHttpServer::Gzip(std::string(4 * 1024 * 1024, 'a'));
        // Decoded, the body is four times the 1 MiB limit, while the bytes on the wire stay far
        // below it. Only a limit that counts decoded bytes can stop this one.
        server.handle("/bomb.xml", [bomb](const httplib::Request&, httplib::Response& response) {
            response.set_header("Content-Encoding", "gzip");
            response.set_content(bomb, "application/rss+xml");
        });
        server.handle("/echo", AnswerAsAsked);
        server.handle("/conditional", AnswerConditionally);
        server.handle("/error", [](const httplib::Request&, httplib::Response& response) {
            response.status = 500;
            response.set_content("panne", "text/plain");
        });
        server.handle("/protected", AnswerProtected);
        m_otherHost->handle("/protected", AnswerProtected);
        const std::string elsewhere = m_otherHost->url("/protected").toStdString();
        // The address is absolute, so following it changes the host and not just the path.
        server.handle("/elsewhere", [elsewhere](const httplib::Request&, httplib::Response& response) {
            response.set_redirect(elsewhere);
        });
        // /hop/N answers with the N-th last of a chain of redirects ending at /feed.xml.
        for (int hop = 1; hop <= kRedirectsAllowed + 1; ++hop) {
            // Asking for /hop/N takes exactly N redirects: /hop/1 leads straight to the feed, and
            // /hop/10 passes through nine more hops first.
            const std::string next = hop == 1 ? "/feed.xml" : "/hop/" + std::to_string(hop - 1);
            server.handle("/hop/" + std::to_string(hop),
                          [next](const httplib::Request&, httplib::Response& response) {
                              response.set_redirect(next);
                          });
        }
        server.handle("/loop", [](const httplib::Request&, httplib::Response& response) {
            response.set_redirect("/loop");
        });
        server.handle("/to-file", [](const httplib::Request&, httplib::Response& response) {
            response.set_redirect("file:///etc/passwd");
        });
        server.handle("/stall", [&server](const httplib::Request&, httplib::Response& response) {
            // Nothing is sent before the release, so a client waiting here is ended by its own
            // limits, by cancelling or by being replaced.
            server.holdUntilReleased();
            response.set_content("trop tard", "application/rss+xml");
        });
        // A byte every 20 ms.
        server.handle("/trickle", [&server](const httplib::Request&, httplib::Response& response) {
            response.set_chunked_content_provider("application/rss+xml",
                                                  [&server](std::size_t offset, httplib::DataSink& sink) {
                                                      // The offset is the number of bytes already sent, so
                                                      // the body ends after 40 of them. A chunked body
                                                      // announces no length, and done() is what marks its
                                                      // end.
                                                      if (offset >= kTrickleBytes) {
                                                          sink.done();
                                                          return true;
                                                      }
                                                      server.holdUntilReleased(20ms);
                                                      return sink.write("x", 1);
                                                  });
        });
        // Announces ten MiB, sends a little, then holds the rest back.
        server.handle("/declared-huge", [&server](const httplib::Request&, httplib::Response& response) {
            response.set_content_provider(
                10 * 1024 * 1024, "application/rss+xml",
                [&server](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                    // The first call sends five bytes, and the next one blocks until released and
                    // then gives up by returning false. Since so little arrives, a client can call
                    // the file too large only by the announced length.
                    if (offset > 0) {
                        server.holdUntilReleased();
                        return false;
                    }
                    return sink.write("<rss>", 5);
                });
        });
        // Announces 1000 bytes and closes the connection after 100.
        server.handle("/truncated", [](const httplib::Request&, httplib::Response& response) {
            response.set_content_provider(
                1000, "application/rss+xml", [](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                    // The second call comes with offset 100 and returns false, which ends the
                    // answer with 900 bytes still owed.
                    return offset == 0 && sink.write(std::string(100, 'x').data(), 100);
                });
        });
        // Sends ten KiB of a hundred, a KiB at a time, then holds the rest back.
        server.handle("/partial", [&server](const httplib::Request&, httplib::Response& response) {
            response.set_content_provider(
                100 * kPiece, "application/rss+xml",
                [&server](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                    // Ten pieces with a 30 ms pause before each take about 300 ms, time enough for
                    // progress to be reported. After that the answer stays open until the release,
                    // and then ends short.
                    if (offset >= 10 * kPiece) {
                        server.holdUntilReleased();
                        return false;
                    }
                    server.holdUntilReleased(kPiecePause);
                    return sink.write(std::string(kPiece, 'p').data(), kPiece);
                });
        });
        const std::string large = LargeBody();
        server.handle("/large", [large, &server](const httplib::Request&, httplib::Response& response) {
            response.set_content_provider(
                large.size(), "application/octet-stream",
                [large, &server](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                    // Qt reports progress at most every 100 ms or so; the pauses make it report
                    // more than the end.
                    server.holdUntilReleased(kPiecePause);
                    // A call sends at most 16 KiB, so the body needs at least 16 calls and around
                    // 480 ms with the pauses. Taking the smaller value keeps the last piece within
                    // the announced length.
                    return sink.write(large.data() + offset, std::min(length, kLargeSize / 16));
                });
        });
    }

    // Called before each test function and again before each row of its data, so rows do not see
    // one another's files.
    void init() {
        m_directory = std::make_unique<QTemporaryDir>();
        QVERIFY(m_directory->isValid());
        QFile old(target());
        QVERIFY(old.open(QIODevice::WriteOnly));
        QCOMPARE(old.write(kOldTarget), kOldTarget.size());
        // Closing writes out what QFile still buffers; the content has to be on disk before a
        // download or a comparison touches the file.
        old.close();
        // Some tests demand an exact number of requests, which those of an earlier row would
        // spoil.
        m_server->clearRequests();
        m_otherHost->clearRequests();
    }

    // Qt Test calls this after a failed test as well. Without it a handler held by one row would
    // still be waiting on the server when the next row starts.
    void cleanup() {
        m_server->releaseHeld();
        m_otherHost->releaseHeld();
    }

    void endsWithTheStatusOfTheAnswerAndReplacesTheFileOnlyWhenItCameWhole_data() {
        QTest::addColumn<AnswerCase>("answer");
        const QByteArray feed = QByteArray::fromStdString(kFeed);
        const auto url = [this](const std::string& path) { return m_server->url(path); };
        const QString user = QString::fromStdString(kUser);
        const QString password = QString::fromStdString(kPassword);

        QTest::newRow("a plain answer")
            << AnswerCase{.url = url("/feed.xml"), .status = DownloadStatus::Complete, .body = feed};
        QTest::newRow("a gzip answer is written decoded")
            << AnswerCase{.url = url("/gzip.xml"), .status = DownloadStatus::Complete, .body = feed};
        QTest::newRow("ten redirects are followed")
            << AnswerCase{.url = url("/hop/10"), .status = DownloadStatus::Complete, .body = feed};
        QTest::newRow("right credentials open a protected file")
            << AnswerCase{.url = url("/protected"),
                          .status = DownloadStatus::Complete,
                          .body = feed,
                          .userName = user,
                          .password = password};
        QTest::newRow("a missing file")
            << AnswerCase{.url = url("/missing.xml"), .status = DownloadStatus::NotFound};
        QTest::newRow("a server error keeps its own status")
            << AnswerCase{.url = url("/error"), .status = DownloadStatusFromHttp(500)};
        QTest::newRow("a protected file without credentials")
            << AnswerCase{.url = url("/protected"), .status = DownloadStatus::CredentialsNeeded};
        QTest::newRow("a protected file with wrong credentials")
            << AnswerCase{.url = url("/protected"),
                          .status = DownloadStatus::CredentialsNeeded,
                          .userName = user,
                          .password = QStringLiteral("faux")};
        QTest::newRow("eleven redirects are too many")
            << AnswerCase{.url = url("/hop/11"), .status = DownloadStatus::TooManyRedirects};
        QTest::newRow("a redirect loop")
            << AnswerCase{.url = url("/loop"), .status = DownloadStatus::TooManyRedirects};
        QTest::newRow("a redirect to a local file is refused")
            << AnswerCase{.url = url("/to-file"), .status = DownloadStatus::RedirectRefused};
        QTest::newRow("an unknown host")
            << AnswerCase{.url = QStringLiteral("http://tamsik-test.invalid/feed.xml"),
                          .status = DownloadStatus::HostNotFound};
        QTest::newRow("a port nobody listens on")
            << AnswerCase{.url = QStringLiteral("http://127.0.0.1:%1/feed.xml").arg(m_closedPort),
                          .status = DownloadStatus::ConnectionFailed};
        QTest::newRow("an answer cut short")
            << AnswerCase{.url = url("/truncated"), .status = DownloadStatus::ConnectionFailed};
        QTest::newRow("a slow but steady server")
            << AnswerCase{.url = url("/trickle"),
                          .status = DownloadStatus::Complete,
                          .body = QByteArray(kTrickleBytes, 'x'),
                          .limits = {.stall = 200ms, .deadline = 5000ms, .maxBytes = kTestLimits.maxBytes}};
        QTest::newRow("a server that never answers")
            << AnswerCase{.url = url("/stall"),
                          .status = DownloadStatus::TimedOut,
                          .limits = {.stall = 200ms, .deadline = 5000ms, .maxBytes = kTestLimits.maxBytes}};
        QTest::newRow("a server too slow for the deadline")
            << AnswerCase{.url = url("/trickle"),
                          .status = DownloadStatus::TimedOut,
                          .limits = {.stall = 1000ms, .deadline = 300ms, .maxBytes = kTestLimits.maxBytes}};
        QTest::newRow("an announced length over the limit")
            << AnswerCase{.url = url("/declared-huge"), .status = DownloadStatus::TooLarge};
        QTest::newRow("a small gzip body that decodes past the limit")
            << AnswerCase{.url = url("/bomb.xml"), .status = DownloadStatus::TooLarge};
        QTest::newRow("an address that is not http") << AnswerCase{
            .url = QStringLiteral("ftp://127.0.0.1/feed.xml"), .status = DownloadStatus::UnsupportedAddress};
        QTest::newRow("a target in a missing directory")
            << AnswerCase{.url = url("/feed.xml"),
                          .status = DownloadStatus::TargetNotWritable,
                          .target = QStringLiteral("absent/feed.xml")};
    }

    void endsWithTheStatusOfTheAnswerAndReplacesTheFileOnlyWhenItCameWhole() {
        QFETCH(AnswerCase, answer);
        Downloader downloader;
        downloader.setLimits(answer.limits);
        QSignalSpy completed(&downloader, &Downloader::downloadComplete);

        downloader.download(answer.url, 0, file(answer.target), answer.userName, answer.password);
        QVERIFY(downloader.isBusy());
        QCOMPARE(completed.count(), 0);
        QVERIFY(completed.wait(kCompletionWait));
        QCOMPARE(completed.count(), 1);
        QCOMPARE(completed.first().first().value<DownloadStatus>(), answer.status);
        QVERIFY(!downloader.isBusy());

        QCOMPARE(ReadFile(target()), answer.status == DownloadStatus::Complete ? answer.body : kOldTarget);
        QCOMPARE(entries(), QStringList{"feed.xml"});
        for (const auto& request : m_server->requests()) {
            QCOMPARE(request.header("User-Agent"), std::string("Tamsik/3.1"));
        }
    }

    void credentialsAreNeverSentToTheHostARedirectLeadsTo() {
        Downloader downloader;
        downloader.setLimits(kTestLimits);
        QSignalSpy completed(&downloader, &Downloader::downloadComplete);
        const QString user = QString::fromStdString(kUser);
        const QString password = QString::fromStdString(kPassword);

        downloader.download(m_server->url("/elsewhere"), 0, target(), user, password);
        QVERIFY(completed.wait(kCompletionWait));
        QCOMPARE(completed.takeFirst().first().value<DownloadStatus>(), DownloadStatus::CredentialsNeeded);
        const auto asked = m_otherHost->requestsTo("/protected");
        QVERIFY(!asked.empty());
        for (const auto& request : asked) {
            QVERIFY(!request.hasHeader("Authorization"));
        }
        QCOMPARE(ReadFile(target()), kOldTarget);

        downloader.download(m_otherHost->url("/protected"), 0, target(), user, password);
        QVERIFY(completed.wait(kCompletionWait));
        QCOMPARE(completed.takeFirst().first().value<DownloadStatus>(), DownloadStatus::Complete);
    }

    void credentialsOfAnEarlierDownloadAreNotSentAgain() {
        Downloader downloader;
        downloader.setLimits(kTestLimits);
        QSignalSpy completed(&downloader, &Downloader::downloadComplete);
        downloader.download(m_server->url("/protected"), 0, target(), QString::fromStdString(kUser),
                            QString::fromStdString(kPassword));
        QVERIFY(completed.wait(kCompletionWait));
        QCOMPARE(completed.takeFirst().first().value<DownloadStatus>(), DownloadStatus::Complete);
        const auto first = m_server->requestsTo("/protected");
        QCOMPARE(first.size(), 2u);
        QVERIFY(!first[0].hasHeader("Authorization"));
        QVERIFY(first[1].hasHeader("Authorization"));

        m_server->clearRequests();
        downloader.download(m_server->url("/protected"), 0, target(), QString(), QString());
        QVERIFY(completed.wait(kCompletionWait));
        QCOMPARE(completed.takeFirst().first().value<DownloadStatus>(), DownloadStatus::CredentialsNeeded);
        for (const auto& request : m_server->requestsTo("/protected")) {
            QVERIFY(!request.hasHeader("Authorization"));
        }
    }

    // How a login asked for after CredentialsNeeded retries: from within the completion handler.
    void aDownloadStartedFromTheCompletionHandlerRuns() {
        Downloader downloader;
        downloader.setLimits(kTestLimits);
        QSignalSpy completed(&downloader, &Downloader::downloadComplete);
        connect(&downloader, &Downloader::downloadComplete, this, [this, &downloader](DownloadStatus result) {
            if (result == DownloadStatus::CredentialsNeeded) {
                downloader.download(m_server->url("/protected"), 0, target(), QString::fromStdString(kUser),
                                    QString::fromStdString(kPassword));
            }
        });
        downloader.download(m_server->url("/protected"), 0, target(), QString(), QString());
        QVERIFY(completed.wait(kCompletionWait));
        QCOMPARE(completed.takeFirst().first().value<DownloadStatus>(), DownloadStatus::CredentialsNeeded);
        QVERIFY(downloader.isBusy());
        QVERIFY(completed.wait(kCompletionWait));
        QCOMPARE(completed.takeFirst().first().value<DownloadStatus>(), DownloadStatus::Complete);
        QCOMPARE(ReadFile(target()), QByteArray::fromStdString(kFeed));
    }

    void progressRisesTo100AsTheBodyArrives() {
        Downloader downloader;
        downloader.setLimits(kTestLimits);
        QSignalSpy completed(&downloader, &Downloader::downloadComplete);
        QSignalSpy progress(&downloader, &Downloader::downloadProgress);
        downloader.download(m_server->url("/large"), 0, target(), QString(), QString());
        QVERIFY(completed.wait(kCompletionWait));
        QCOMPARE(completed.first().first().value<DownloadStatus>(), DownloadStatus::Complete);
        QCOMPARE(ReadFile(target()), QByteArray::fromStdString(LargeBody()));

        QVERIFY2(progress.count() >= 2, qPrintable(QString::number(progress.count())));
        double previous = 0.0;
        for (const QList<QVariant>& event : progress) {
            const double value = event.at(0).toDouble();
            QVERIFY(value >= previous);
            QVERIFY(value <= 100.0);
            QCOMPARE(event.at(2).toLongLong(), static_cast<qint64>(kLargeSize));
            previous = value;
        }
        QCOMPARE(previous, 100.0);
        QCOMPARE(progress.last().at(1).toLongLong(), static_cast<qint64>(kLargeSize));
    }

    void aDownloadStoppedHalfwayNeverCompletesAndLeavesTheOldFile_data() {
        QTest::addColumn<bool>("destroy");
        QTest::newRow("cancelled") << false;
        QTest::newRow("downloader destroyed") << true;
    }

    void aDownloadStoppedHalfwayNeverCompletesAndLeavesTheOldFile() {
        QFETCH(bool, destroy);
        // Held by pointer so that one row can destroy it in the middle of a download. The spies
        // keep what they have recorded after the sender is gone.
        auto downloader = std::make_unique<Downloader>();
        downloader->setLimits(kTestLimits);
        QSignalSpy completed(downloader.get(), &Downloader::downloadComplete);
        QSignalSpy progress(downloader.get(), &Downloader::downloadProgress);
        downloader->download(m_server->url("/partial"), 0, target(), QString(), QString());
        // Part of the body has been written, into a temporary file.
        QTRY_VERIFY_WITH_TIMEOUT(!progress.isEmpty(), kCompletionWait);

        if (destroy) {
            downloader.reset();
        } else {
            downloader->cancel();
            // Cancelling takes effect at once, without waiting for the event loop to run.
            QVERIFY(!downloader->isBusy());
        }
        // The server now ends its answer; a download still listening would complete.
        m_server->releaseHeld();
        // A signal that must not come cannot be waited for, so events are processed for a while
        // and the count is checked afterwards.
        QTest::qWait(200);
        QCOMPARE(completed.count(), 0);
        QCOMPARE(ReadFile(target()), kOldTarget);
        // The part already received must be gone together with its temporary file.
        QCOMPARE(entries(), QStringList{"feed.xml"});
    }

    void aDownloadStartedWhileBusyReplacesTheRunningOne_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<bool>("onTheNetwork");
        QTest::newRow("the first one waiting for its answer") << m_server->url("/stall") << true;
        // This address fails without touching the network, so its status is still pending when the
        // second download starts. That pending status has to be dropped, or it would be taken for
        // the result of the second.
        QTest::newRow("the first one failed, its status not yet delivered")
            << QStringLiteral("ftp://127.0.0.1/feed.xml") << false;
    }

    void aDownloadStartedWhileBusyReplacesTheRunningOne() {
        QFETCH(QString, first);
        QFETCH(bool, onTheNetwork);
        Downloader downloader;
        downloader.setLimits(kTestLimits);
        QSignalSpy completed(&downloader, &Downloader::downloadComplete);
        const QString abandoned = file(QStringLiteral("premier.xml"));
        downloader.download(first, 0, abandoned, QString(), QString());
        if (onTheNetwork) {
            QTRY_COMPARE_WITH_TIMEOUT(m_server->requestsTo("/stall").size(), 1u, kCompletionWait);
        }

        downloader.download(m_server->url("/feed.xml"), 0, target(), QString(), QString());
        QVERIFY(completed.wait(kCompletionWait));
        // Were the first download still listened to, its answer or its status would come now.
        m_server->releaseHeld();
        QTest::qWait(200);
        QCOMPARE(completed.count(), 1);
        QCOMPARE(completed.first().first().value<DownloadStatus>(), DownloadStatus::Complete);
        QCOMPARE(ReadFile(target()), QByteArray::fromStdString(kFeed));
        QVERIFY(!QFile::exists(abandoned));
        QCOMPARE(entries(), QStringList{"feed.xml"});
    }

    void validatorsAreSentExactlyWhenGiven_data() {
        QTest::addColumn<ConditionalRequestCase>("request");
        QTest::newRow("a plain download, as an address opened from the box")
            << ConditionalRequestCase{.plain = true};
        QTest::newRow("empty validators") << ConditionalRequestCase{};
        QTest::newRow("an ETag alone")
            << ConditionalRequestCase{.given = Validators(kEntityTag, ""), .ifNoneMatch = kEntityTag};
        QTest::newRow("a date alone") << ConditionalRequestCase{.given = Validators("", kLastModified),
                                                                .ifModifiedSince = kLastModified};
        QTest::newRow("both") << ConditionalRequestCase{.given = Validators(kEntityTag, kLastModified),
                                                        .ifNoneMatch = kEntityTag,
                                                        .ifModifiedSince = kLastModified};
        QTest::newRow("a weak ETag goes back as it came")
            << ConditionalRequestCase{.given = Validators("W/\"v2\"", ""), .ifNoneMatch = "W/\"v2\""};
        // A line break ends a header, so the rest of this value would become a header of its own.
        // The tag is dropped as a whole instead of being cut at the break, and the date beside it
        // is still sent.
        QTest::newRow("an ETag with a line break in it is left out") << ConditionalRequestCase{
            .given = Validators("\"v2\"\r\nX-Injected: 1", kLastModified), .ifModifiedSince = kLastModified};
        // The euro sign lies outside Latin-1, so this text has no form as a header value. Dropping
        // the date must not take the usable ETag with it.
        QTest::newRow("a date that no header can carry is left out") << ConditionalRequestCase{
            .given = {QString::fromStdString(kEntityTag), QStringLiteral("mardi €")},
            .ifNoneMatch = kEntityTag};
    }

    void validatorsAreSentExactlyWhenGiven() {
        QFETCH(ConditionalRequestCase, request);
        Downloader downloader;
        downloader.setLimits(kTestLimits);
        QSignalSpy completed(&downloader, &Downloader::downloadComplete);
        if (request.plain) {
            downloader.download(m_server->url("/feed.xml"), 0, target(), QString(), QString());
        } else {
            downloader.download(m_server->url("/feed.xml"), 0, target(), QString(), QString(), request.given);
        }
        QVERIFY(completed.wait(kCompletionWait));
        QCOMPARE(completed.first().first().value<DownloadStatus>(), DownloadStatus::Complete);

        const auto received = m_server->requests();
        QCOMPARE(received.size(), 1u);
        QCOMPARE(received[0].method, std::string("GET"));
        QCOMPARE(received[0].hasHeader("If-None-Match"), !request.ifNoneMatch.empty());
        QCOMPARE(received[0].header("If-None-Match"), request.ifNoneMatch);
        QCOMPARE(received[0].hasHeader("If-Modified-Since"), !request.ifModifiedSince.empty());
        QCOMPARE(received[0].header("If-Modified-Since"), request.ifModifiedSince);
        QVERIFY(!received[0].hasHeader("X-Injected"));
    }

    void validatorsAreReadOnlyFromTheFileOrTheServersWordThatTheCopyIsCurrent_data() {
        QTest::addColumn<ValidatedAnswerCase>("answer");
        const auto asked = [this](const QList<std::pair<QString, QString>>& items) {
            QUrlQuery query;
            for (const auto& [name, value] : items) {
                query.addQueryItem(name, value);
            }
            QUrl url(m_server->url("/echo"));
            url.setQuery(query);
            return url.toString(QUrl::FullyEncoded);
        };
        const QString etag = QString::fromStdString(kEntityTag);
        const QString modified = QString::fromStdString(kLastModified);
        const DownloadValidators current = Validators(kEntityTag, kLastModified);
        const QString conditional = m_server->url("/conditional");

        QTest::newRow("a current ETag: 304") << ValidatedAnswerCase{.url = conditional,
                                                                    .given = Validators(kEntityTag, ""),
                                                                    .status = DownloadStatus::NotModified,
                                                                    .read = current};
        QTest::newRow("a current date: 304") << ValidatedAnswerCase{.url = conditional,
                                                                    .given = Validators("", kLastModified),
                                                                    .status = DownloadStatus::NotModified,
                                                                    .read = current};
        QTest::newRow("a stale ETag beside a current date brings the file")
            << ValidatedAnswerCase{.url = conditional,
                                   .given = Validators(kStaleEntityTag, kLastModified),
                                   .status = DownloadStatus::Complete,
                                   .read = current};
        QTest::newRow("an earlier date brings the file")
            << ValidatedAnswerCase{.url = conditional,
                                   .given = Validators("", kEarlierModified),
                                   .status = DownloadStatus::Complete,
                                   .read = current};
        QTest::newRow("a file with both")
            << ValidatedAnswerCase{.url = asked({{"etag", etag}, {"modified", modified}}),
                                   .status = DownloadStatus::Complete,
                                   .read = current};
        QTest::newRow("a file with neither")
            << ValidatedAnswerCase{.url = m_server->url("/feed.xml"), .status = DownloadStatus::Complete};
        QTest::newRow("a file with a weak ETag alone")
            << ValidatedAnswerCase{.url = asked({{"etag", QStringLiteral("W/\"v2\"")}}),
                                   .status = DownloadStatus::Complete,
                                   .read = {QStringLiteral("W/\"v2\""), QString()}};
        QTest::newRow("a missing file")
            << ValidatedAnswerCase{.url = asked({{"status", QStringLiteral("404")}, {"etag", etag}}),
                                   .given = current,
                                   .status = DownloadStatus::NotFound};
        QTest::newRow("a server error") << ValidatedAnswerCase{
            .url = asked({{"status", QStringLiteral("500")}, {"etag", etag}, {"modified", modified}}),
            .status = DownloadStatusFromHttp(500)};
        QTest::newRow("a file over the size limit") << ValidatedAnswerCase{
            .url = asked({{"etag", etag}, {"modified", modified}}),
            .status = DownloadStatus::TooLarge,
            .limits = {.stall = kTestLimits.stall, .deadline = kTestLimits.deadline, .maxBytes = 10}};
    }

    void validatorsAreReadOnlyFromTheFileOrTheServersWordThatTheCopyIsCurrent() {
        QFETCH(ValidatedAnswerCase, answer);
        Downloader downloader;
        downloader.setLimits(answer.limits);
        QSignalSpy completed(&downloader, &Downloader::downloadComplete);
        downloader.download(answer.url, 0, target(), QString(), QString(), answer.given);
        QVERIFY(completed.wait(kCompletionWait));
        QCOMPARE(completed.first().first().value<DownloadStatus>(), answer.status);

        QCOMPARE(ReadFile(target()),
                 answer.status == DownloadStatus::Complete ? QByteArray::fromStdString(kFeed) : kOldTarget);
        QCOMPARE(entries(), QStringList{"feed.xml"});
        QCOMPARE(m_server->requests().size(), 1u);
        QCOMPARE(downloader.answer().validators.entityTag, answer.read.entityTag);
        QCOMPARE(downloader.answer().validators.lastModified, answer.read.lastModified);
        QVERIFY(!downloader.answer().retryAfter.has_value());
    }

    void nothingOfAnEarlierDownloadCarriesOverToThePlainOne() {
        Downloader downloader;
        downloader.setLimits(kTestLimits);
        QSignalSpy completed(&downloader, &Downloader::downloadComplete);
        downloader.download(m_server->url("/conditional"), 0, target(), QString(), QString(),
                            Validators(kEntityTag, kLastModified));
        QVERIFY(completed.wait(kCompletionWait));
        QCOMPARE(completed.takeFirst().first().value<DownloadStatus>(), DownloadStatus::NotModified);
        QCOMPARE(downloader.answer().validators.entityTag, QString::fromStdString(kEntityTag));

        m_server->clearRequests();
        downloader.download(m_server->url("/feed.xml"), 0, target(), QString(), QString());
        QVERIFY(completed.wait(kCompletionWait));
        QCOMPARE(completed.takeFirst().first().value<DownloadStatus>(), DownloadStatus::Complete);
        const auto received = m_server->requests();
        QCOMPARE(received.size(), 1u);
        QVERIFY(!received[0].hasHeader("If-None-Match"));
        QVERIFY(!received[0].hasHeader("If-Modified-Since"));
        QVERIFY(downloader.answer().validators.entityTag.isEmpty());
        QVERIFY(downloader.answer().validators.lastModified.isEmpty());
    }

    void retryAfterOf429And503GivesTheInstantToComeBack_data() {
        QTest::addColumn<RetryAfterCase>("answer");
        // Two hours lie below the longest wait, so the date is not shortened, and far enough ahead
        // that it is not past when its rows run.
        const std::chrono::sys_seconds inTwoHours = Now() + 2h;
        QTest::newRow("503 in seconds") << RetryAfterCase{.status = 503, .retryAfter = "120", .delay = 120s};
        QTest::newRow("429 in seconds") << RetryAfterCase{.status = 429, .retryAfter = "3600", .delay = 1h};
        QTest::newRow("503 as an HTTP date")
            << RetryAfterCase{.status = 503, .retryAfter = HttpDate(inTwoHours), .at = inTwoHours};
        QTest::newRow("429 as an HTTP date")
            << RetryAfterCase{.status = 429, .retryAfter = HttpDate(inTwoHours), .at = inTwoHours};
        // 604800 seconds are seven days, and the result has to be cut to the constant.
        QTest::newRow("a week is held to the longest wait")
            << RetryAfterCase{.status = 503, .retryAfter = "604800", .delay = tamsik::kLongestRetryAfter};
        QTest::newRow("429 without Retry-After") << RetryAfterCase{.status = 429};
        QTest::newRow("503 with a value that does not read")
            << RetryAfterCase{.status = 503, .retryAfter = "plus tard"};
        // The value is the same readable 120 as in the first row, so here only the status decides
        // that it is ignored.
        QTest::newRow("another server error") << RetryAfterCase{.status = 500, .retryAfter = "120"};
        QTest::newRow("a file") << RetryAfterCase{.status = 200, .retryAfter = "120"};
    }

    void retryAfterOf429And503GivesTheInstantToComeBack() {
        QFETCH(RetryAfterCase, answer);
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("status"), QString::number(answer.status));
        if (!answer.retryAfter.isEmpty()) {
            query.addQueryItem(QStringLiteral("retry"), answer.retryAfter);
        }
        QUrl url(m_server->url("/echo"));
        url.setQuery(query);
        Downloader downloader;
        downloader.setLimits(kTestLimits);
        QSignalSpy completed(&downloader, &Downloader::downloadComplete);

        const std::chrono::sys_seconds before = Now();
        downloader.download(url.toString(QUrl::FullyEncoded), 0, target(), QString(), QString());
        QVERIFY(completed.wait(kCompletionWait));
        const std::chrono::sys_seconds after = Now();
        QCOMPARE(completed.first().first().value<DownloadStatus>(), DownloadStatusFromHttp(answer.status));

        const std::optional<std::chrono::sys_seconds> until = downloader.answer().retryAfter;
        QCOMPARE(until.has_value(), answer.delay.has_value() || answer.at.has_value());
        if (answer.delay) {
            QVERIFY(before + *answer.delay <= *until);
            QVERIFY(*until <= after + *answer.delay);
        } else if (answer.at) {
            QCOMPARE(until->time_since_epoch().count(), answer.at->time_since_epoch().count());
        }
    }

private:
    QString file(const QString& name) const { return QDir(m_directory->path()).filePath(name); }
    QString target() const { return file(QStringLiteral("feed.xml")); }
    QStringList entries() const {
        // Hidden entries are included because a temporary file may have a name starting with a
        // dot, which the default listing would pass over.
        return QDir(m_directory->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    std::unique_ptr<LoopbackHttpServer> m_server;
    std::unique_ptr<LoopbackHttpServer> m_otherHost;
    int m_closedPort = 0;
    // Replaced in init; destroying the old QTemporaryDir removes its directory and what the last
    // test left in it.
    std::unique_ptr<QTemporaryDir> m_directory;
};

// The class with Q_OBJECT is defined in a source file and not in a header, so the moc output has
// to be included below it, where the definition is known.
QTEST_MAIN(DownloaderTest)
#include "DownloaderTest.moc"
