#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QLineEdit>
#include <QNetworkProxy>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslError>
#include <QSslKey>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include "UpdateWindow.h"
#include "subscriptions/core/DownloadFailure.h"
#include "subscriptions/core/DownloadStatus.h"
#include "subscriptions/ui/Downloader.h"
#include "subscriptions/ui/frmAuthentification.h"
#include "support/ui/DialogAnswerer.h"
#include "support/ui/FaultServer.h"
#include "support/ui/LoopbackHttpServer.h"
#include "support/ui/MessageBoxAnswerer.h"

using tamsik::Downloader;
using tamsik::DownloadLimits;
using tamsik::frmAuthentification;
using tamsik::test::DialogAnswerer;
using tamsik::test::FaultServer;
using tamsik::test::LoopbackHttpServer;
using tamsik::test::MessageBoxAnswerer;
using tamsik::test::ReadFile;
using tamsik::test::RecordedRequest;
using tamsik::test::SeenMessageBox;
using tamsik::test::UpdateData;
using tamsik::test::UpdateWindow;
using namespace std::chrono_literals;
using tamsik::DownloadStatus;
using tamsik::DownloadStatusNumber;

namespace {

// The program's own size limit; short times so that a row ends in seconds.
constexpr DownloadLimits kFaultLimits{.stall = 2000ms, .deadline = 3500ms};
// The limits above set only the two times, so this is the default the program itself runs with,
// and the disk and memory checks are made against it.
constexpr std::int64_t kSizeLimit = kFaultLimits.maxBytes;
// How long past its deadline a download may take to report, on a loaded machine.
constexpr int kReportBound = static_cast<int>(kFaultLimits.deadline.count()) + 5000;
// How soon after a download ends its server must see the connection closed.
constexpr int kClosedWithin = 1000;

// Put in the target before a download: a failure that truncated, replaced or removed the file
// would show as a difference from these bytes.
const QByteArray kOldTarget = "<rss>ancien contenu</rss>";
const QString kUser = QStringLiteral("lecteur");
const QString kPassword = QStringLiteral("s3cret");
// What a hotel or office network answers in place of the feed.
const std::string kLoginPage = "<!DOCTYPE html><html><head><title>Connexion</title></head><body>"
                               "<form method=\"post\" action=\"/session\"><input name=\"utilisateur\">"
                               "<input type=\"password\" name=\"mot_de_passe\"></form></body></html>\n";
const std::string kFeed = "<rss version=\"2.0\"><channel><title>Sûr</title><item><title>Chiffré</title>"
                          "</item></channel></rss>\n";
// Far more than any size limit, a few MiB on the wire.
constexpr std::int64_t kBombInflated = std::int64_t{4} * 1024 * 1024 * 1024;
// Where the endless body would stop if a download never did.
constexpr std::int64_t kEndlessCap = std::int64_t{16} * 1024 * 1024 * 1024;

// Follows the field order title, text, icon of SeenMessageBox.
SeenMessageBox Error(const QString& text) {
    return {QStringLiteral("Erreur"), text, QMessageBox::Warning};
}

// A port on 127.0.0.1 where nothing listens.
int ClosedPort() {
    // No port number is given, so the system picks a free one, and closing the probe leaves it
    // without a listener. The result is 0 if not even that worked.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost)) {
        return 0;
    }
    const int port = probe.serverPort();
    probe.close();
    return port;
}

// Done("Premier", 0) gives "Mise à jour de Premier terminée (0 nouveaux messages)".
QString Done(const QString& name, int newItems) {
    return QStringLiteral("Mise à jour de %1 terminée (%2 nouveaux messages)").arg(name).arg(newItems);
}

// The body of a gzip answer of `kBombInflated` zero bytes, compressed as it is sent: the server
// never holds more than one MiB of it.
class ZeroGzipStream {
public:
    ZeroGzipStream() {
        // 16 added to the window bits asks zlib for a gzip header and trailer.
        m_ready =
            deflateInit2(&m_stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) == Z_OK;
    }
    // If deflateInit2 failed, the stream is still the zero-filled one of its initializer, for
    // which deflateEnd merely returns an error.
    ~ZeroGzipStream() { deflateEnd(&m_stream); }
    // The stream points to state that zlib allocated and deflateEnd frees: a copy would free it
    // twice. The content provider, which has to be copyable, therefore shares one object through a
    // shared_ptr.
    ZeroGzipStream(const ZeroGzipStream&) = delete;
    ZeroGzipStream& operator=(const ZeroGzipStream&) = delete;

    // The server calls this again and again until done() is called or it returns false. One call
    // compresses up to 1 MiB of zeros, so the 4 GiB take 4096 calls and no large buffer.
    bool send(httplib::DataSink& sink) {
        // Static, so that the streams share a single block of zeros however many answers are being
        // sent.
        static const std::vector<Bytef> zeros(std::size_t{1024} * 1024, 0);
        if (!m_ready) {
            return false;
        }
        const auto input = static_cast<uInt>(std::min<std::int64_t>(m_remaining, std::ssize(zeros)));
        m_remaining -= input;
        // Decided after the subtraction: the call that takes the remainder to 0 must pass
        // Z_FINISH, or zlib would never write its last block and the gzip trailer.
        const bool last = m_remaining == 0;
        // zlib reads through this pointer and never writes.
        m_stream.next_in = const_cast<Bytef*>(zeros.data());
        m_stream.avail_in = input;
        std::array<Bytef, std::size_t{64} * 1024> output{};
        // An output buffer filled to the brim may mean that zlib has more waiting, so the loop
        // goes on until some room is left. Zeros compress so well that a call may also produce
        // nothing yet, hence the test on `produced` before writing.
        do {
            m_stream.next_out = output.data();
            m_stream.avail_out = static_cast<uInt>(output.size());
            deflate(&m_stream, last ? Z_FINISH : Z_NO_FLUSH);
            const std::size_t produced = output.size() - m_stream.avail_out;
            // A write fails once the client has gone, and returning false then ends the answer:
            // the rest of the 4 GiB is not compressed for no one.
            if (produced > 0 && !sink.write(reinterpret_cast<const char*>(output.data()), produced)) {
                return false;
            }
        } while (m_stream.avail_out == 0);
        if (last) {
            // Ends the chunked body. Without it the server would go on calling this function with
            // nothing left to send.
            sink.done();
        }
        return true;
    }

private:
    z_stream m_stream{};
    bool m_ready = false;
    // Counted in bytes before compression, not in bytes sent.
    std::int64_t m_remaining = kBombInflated;
};

// The largest file in the download directory while the download runs, looked at every
// millisecond. The body goes into a temporary file that may have no name at all (QSaveFile opens
// it with O_TMPFILE where the system can), so the files this process holds open there count too.
class LargestFile {
public:
    explicit LargestFile(const QString& directory)
        : m_directory(directory) {
        m_poll.setInterval(1);
        // The timer fires only while an event loop turns, which it does inside the spy's wait().
        // The lambda holds `this`, so the object has to stay where it was made; its QTimer member
        // already forbids copying it.
        QObject::connect(&m_poll, &QTimer::timeout, &m_poll, [this] { look(); });
        m_poll.start();
    }
    qint64 bytes() {
        // Looks once more, so that growth since the last tick is counted even if the download
        // ended between two ticks.
        look();
        return m_largest;
    }

private:
    void look() {
        for (const QFileInfo& file : m_directory.entryInfoList(QDir::Files | QDir::Hidden)) {
            m_largest = std::max(m_largest, file.size());
        }
        const QDir descriptors(QStringLiteral("/proc/self/fd"));
        // The closing slash keeps out a neighbouring directory whose name merely begins with this
        // one's.
        const QByteArray prefix = QFile::encodeName(m_directory.absolutePath()) + '/';
        // A nameless file's link reads as a path that does not exist, and QDir lists such dangling
        // links only when QDir::System is among the filters.
        for (const QString& descriptor :
             descriptors.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
            const QByteArray link = QFile::encodeName(descriptors.filePath(descriptor));
            std::array<char, 4096> target{};
            // readlink adds no terminating zero, so the text is taken by its length. A descriptor
            // closed since the listing gives -1 and is skipped.
            const ssize_t length = ::readlink(link.constData(), target.data(), target.size() - 1);
            struct stat opened {};
            // stat goes through the link in /proc to the open file itself, so it gives a size even
            // where the path the link shows leads nowhere.
            if (length > 0 && QByteArray(target.data(), length).startsWith(prefix) &&
                ::stat(link.constData(), &opened) == 0) {
                m_largest = std::max<qint64>(m_largest, opened.st_size);
            }
        }
    }

    QDir m_directory;
    QTimer m_poll;
    qint64 m_largest = 0;
};

// Reads one size from the process's status, which Linux gives in kB: a line "VmRSS:     2048 kB"
// is cut after the colon, trimmed and split at the space, giving 2048 * 1024 = 2097152 bytes. A
// field that is not there, or a file that cannot be opened, gives -1.
qint64 StatusField(const QByteArray& name) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(name + ':')) {
            return line.mid(name.size() + 1).trimmed().split(' ').first().toLongLong() * 1024;
        }
    }
    return -1;
}

qint64 PeakBytesSinceStart() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux counts ru_maxrss in KiB.
    return static_cast<qint64>(usage.ru_maxrss) * 1024;
}

// How far the process's resident memory rose above what it was when this was made. Linux lets
// a process reset the peak it keeps (VmHWM) to its present size; where that is refused, the
// peak since start from getrusage is compared, which misses a rise that stays under an earlier
// peak.
class MemoryRise {
public:
    MemoryRise() {
        QFile reset(QStringLiteral("/proc/self/clear_refs"));
        m_reset = reset.open(QIODevice::WriteOnly) && reset.write("5") == 1;
        reset.close();
        // After a reset the peak starts again from the present size, so VmRSS is the right base
        // for the later VmHWM. Without one, a peak must be compared with a peak.
        m_before = m_reset ? StatusField("VmRSS") : PeakBytesSinceStart();
    }
    // Uses the same kind of measure as the constructor chose. With 80 MiB resident before and a
    // peak of 95 MiB after, the rise is 15 MiB, even if the memory has been given back by then.
    qint64 bytes() const { return (m_reset ? StatusField("VmHWM") : PeakBytesSinceStart()) - m_before; }

private:
    bool m_reset = false;
    qint64 m_before = 0;
};

// How many times a client asked: the same request seen twice is one ask, for Qt sends a GET
// again on a new connection when the one it used closed before the answer was read.
std::size_t DistinctRequests(const std::vector<RecordedRequest>& requests) {
    // Keyed by target and Authorization header: "/always-401" asked without credentials, then with
    // them, counts as 2, and a resend of either adds nothing. The target includes the query, so
    // "/loop?hop=1" and "/loop?hop=2" are two asks as well.
    std::set<std::pair<std::string, std::string>> asks;
    for (const RecordedRequest& request : requests) {
        asks.emplace(request.target, request.header("Authorization"));
    }
    return asks.size();
}

// One misbehaving server. `served` counts the distinct requests to the path that matters, and
// the downloader, given credentials, and the updater, without any, may ask at most so many times.
struct FaultCase {
    QString url{};
    DownloadStatus status{};
    // What the target holds afterwards: the old file unless a body came whole.
    QByteArray written = kOldTarget;
    // Left empty where the number of requests is not checked; the tests look before calling it. It
    // gives a running total, so they call it before and after and use the difference.
    std::function<std::size_t()> served{};
    // Upper bounds, not exact counts. Together with a `served` function, the default of 0 says
    // that the path must not be asked at all.
    std::size_t downloaderRequests = 0;
    std::size_t updaterRequests = 0;
};

// A server that goes on sending, or holding its connection open, and how the download ends:
// with `status`, or cancelled once the body has begun to come.
struct ClosingCase {
    FaultServer* server = nullptr;
    // Not looked at in a cancelled case, where no downloadComplete is expected to carry a status.
    DownloadStatus status{};
    bool cancel = false;
};

// What the user is told when opening an address from the box meets a fault, and how many times
// the login dialog opened on the way.
struct OpeningCase {
    QString url{};
    QList<SeenMessageBox> boxes{};
    QMessageBox::StandardButton answer = QMessageBox::Ok;
    int logins = 0;
    // Counts completed downloads, and a new try after a login is a download of its own.
    int downloads = 1;
};

} // namespace

// The rows travel through QVariant, which needs these types declared. The macros stand outside the
// anonymous namespace, as they specialise a Qt template at global scope.
Q_DECLARE_METATYPE(FaultCase)
Q_DECLARE_METATYPE(ClosingCase)
Q_DECLARE_METATYPE(OpeningCase)

// Servers that misbehave, each on 127.0.0.1: the download reports its own status within its
// time-out, no more of the body than the size limit reaches the disk or the memory, and an
// update that meets one leaves its subscription's cache file exactly as it was.
class NetworkFaultsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // Whatever the environment says, these downloads stay on the loopback interface.
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        MakeCertificate(QStringLiteral("trusted"), QStringLiteral("/CN=127.0.0.1"), m_certificate, m_key);
        MakeCertificate(QStringLiteral("stranger"), QStringLiteral("/CN=Inconnu"), m_strangerCertificate,
                        m_strangerKey);
        // A QVERIFY that fails inside MakeCertificate() leaves only that helper, so the failure
        // has to be looked for here before its certificates are used.
        if (QTest::currentTestFailed()) {
            return;
        }
        // Only this process, and only for the test, trusts the certificate it just made.
        QSslConfiguration trusting = QSslConfiguration::defaultConfiguration();
        trusting.addCaCertificate(m_certificate);
        // Taken up by connections configured from here on, so it comes before the first Downloader
        // is made. The stranger's certificate is left out of it, and that alone makes the
        // difference between the two TLS feeds.
        QSslConfiguration::setDefaultConfiguration(trusting);

        m_http = std::make_unique<LoopbackHttpServer>();
        QVERIFY(m_http->isListening());
        ServeOnHttp();
        // The address holds the port the HTTP server got, so that server must be up before the TLS
        // one that redirects to it is made.
        const QByteArray httpFeed = m_http->url("/feed.xml").toUtf8();
        // Content-Length counts bytes, and the feed's accented letters take two each in UTF-8, so
        // the length is taken from this byte array.
        const QByteArray feed = QByteArray::fromStdString(kFeed);

        m_silent = std::make_unique<FaultServer>(FaultServer::Silent());
        // One second between bytes stays under the stall limit of 2000 ms, so only the deadline of
        // 3500 ms can end this download. The silent server tries the case where nothing comes.
        m_drip = std::make_unique<FaultServer>(FaultServer::Drip(1s));
        m_reset = std::make_unique<FaultServer>(FaultServer::ResetMidBody(64 * 1024, 16 * 1024));
        m_short = std::make_unique<FaultServer>(FaultServer::ShortBody(1000, 100));
        m_endlessLine = std::make_unique<FaultServer>(FaultServer::EndlessHeaderLine());
        m_endlessLines = std::make_unique<FaultServer>(FaultServer::EndlessHeaderLines());
        m_endlessBody = std::make_unique<FaultServer>(FaultServer::EndlessBody());
        m_stallMidBody = std::make_unique<FaultServer>(FaultServer::StallMidBody(64 * 1024, 1000));
        m_tlsFeed = std::make_unique<FaultServer>(
            FaultServer::Answer("HTTP/1.1 200 OK\r\nContent-Type: application/rss+xml\r\nContent-Length: " +
                                QByteArray::number(feed.size()) + "\r\n\r\n" + feed),
            m_certificate, m_key);
        // Served as the trusted one is, on a certificate no one trusts.
        m_untrusted = std::make_unique<FaultServer>(
            FaultServer::Answer("HTTP/1.1 200 OK\r\nContent-Type: application/rss+xml\r\nContent-Length: " +
                                QByteArray::number(feed.size()) + "\r\n\r\n" + feed),
            m_strangerCertificate, m_strangerKey);
        m_tlsToHttp =
            std::make_unique<FaultServer>(FaultServer::Answer("HTTP/1.1 302 Found\r\nLocation: " + httpFeed +
                                                              "\r\nContent-Length: 0\r\n\r\n"),
                                          m_certificate, m_key);
        // Checked here because a server that failed to listen would refuse connections, and the
        // rows expecting ConnectionFailed would then pass for the wrong reason.
        for (const FaultServer* server :
             {m_silent.get(), m_drip.get(), m_reset.get(), m_short.get(), m_endlessLine.get(),
              m_endlessLines.get(), m_endlessBody.get(), m_stallMidBody.get(), m_tlsFeed.get(),
              m_tlsToHttp.get(), m_untrusted.get()}) {
            QVERIFY(server->isListening());
        }
    }

    // Runs before each test and each data row. It clears the HTTP server's records only; the
    // counts kept by the fault servers go on adding up.
    void init() { m_http->clearRequests(); }

    // Shows that the servers over TLS are reached, so that a refusal below is the redirect's.
    void anHttpsFeedOnTheTestCertificateDownloads() {
        QTemporaryDir directory;
        QVERIFY(directory.isValid());
        const QString target = directory.filePath(QStringLiteral("feed.xml"));
        Downloader downloader;
        downloader.setLimits(kFaultLimits);
        // Connected before the download starts, so that its end cannot be missed.
        QSignalSpy completed(&downloader, &Downloader::downloadComplete);
        downloader.download(m_tlsFeed->url(QStringLiteral("/feed.xml")), 0, target, QString(), QString());
        // Waits at most 3500 + 5000 = 8500 ms, so a download that ignored its deadline fails the
        // test instead of holding it up for good.
        QVERIFY(completed.wait(kReportBound));
        QCOMPARE(completed.first().first().value<DownloadStatus>(), DownloadStatus::Complete);
        QCOMPARE(ReadFile(target), QByteArray::fromStdString(kFeed));
    }

    // A certificate refused is told apart from a connection that failed, with the reason and the
    // host the message gives.
    void aCertificateNoOneTrustsEndsTheDownloadWithTheVerificationsReason() {
        QTemporaryDir directory;
        QVERIFY(directory.isValid());
        const QString target = directory.filePath(QStringLiteral("feed.xml"));
        Downloader downloader;
        downloader.setLimits(kFaultLimits);
        QSignalSpy completed(&downloader, &Downloader::downloadComplete);
        const QString address = m_untrusted->url(QStringLiteral("/feed.xml"));
        downloader.download(address, 0, target, QString(), QString());
        QVERIFY(completed.wait(kReportBound));
        QCOMPARE(completed.first().first().value<DownloadStatus>(), DownloadStatus::CertificateNotTrusted);
        const tamsik::DownloadFailure& failure = downloader.answer().failure;
        // Compared with Qt's own wording for this error, so the check does not depend on the Qt
        // version or its language.
        QCOMPARE(QString::fromStdString(failure.tlsError), StrangerRefusal());
        QCOMPARE(QString::fromStdString(failure.host), QStringLiteral("127.0.0.1"));
        QCOMPARE(QString::fromStdString(failure.address), address);
        QVERIFY(!QFile::exists(target));
        // The handshake fails before any HTTP is spoken, so no request, and no credentials one
        // might carry, reached the server.
        QCOMPARE(m_untrusted->requestCount(), 0);
    }

    // The update test further down runs on the same rows, so a fault added there is tried both on
    // a bare Downloader and on a subscription.
    void eachFaultEndsTheDownloadWithItsStatusInTimeWithinTheSizeLimit_data() { AddFaultRows(); }

    void eachFaultEndsTheDownloadWithItsStatusInTimeWithinTheSizeLimit() {
        QFETCH(FaultCase, fault);
        QTemporaryDir directory;
        QVERIFY(directory.isValid());
        const QString target = directory.filePath(QStringLiteral("feed.xml"));
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        QCOMPARE(old.write(kOldTarget), kOldTarget.size());
        old.close();
        Downloader downloader;
        downloader.setLimits(kFaultLimits);
        QSignalSpy completed(&downloader, &Downloader::downloadComplete);
        const std::size_t servedBefore = fault.served ? fault.served() : 0;

        LargestFile largest(directory.path());
        // Made after the files, the spy and the other objects, so that their memory belongs to the
        // base and not to the rise.
        const MemoryRise memory;
        QElapsedTimer clock;
        clock.start();
        downloader.download(fault.url, 0, target, kUser, kPassword);
        QVERIFY(completed.wait(kReportBound));
        const qint64 elapsed = clock.elapsed();
        // Read before the report and the checks below, which load files and build strings of their
        // own.
        const qint64 rise = memory.bytes();
        const qint64 written = largest.bytes();
        qInfo("%s: status %d after %lld ms, largest file %lld bytes, memory rise %lld bytes",
              QTest::currentDataTag(),
              DownloadStatusNumber(completed.first().first().value<DownloadStatus>()), elapsed, written,
              rise);

        QCOMPARE(completed.count(), 1);
        QCOMPARE(completed.first().first().value<DownloadStatus>(), fault.status);
        QCOMPARE(ReadFile(target), fault.written);
        // Hidden files are listed too, so a temporary file left behind by a failed download would
        // show here.
        QCOMPARE(QDir(directory.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"feed.xml"});
        // A file may reach the limit exactly but not pass it. This covers the gzip row as well:
        // its few MiB on the wire would fit, and only the inflated bytes exceed the limit.
        QVERIFY2(written <= kSizeLimit, qPrintable(QString::number(written)));
        QVERIFY2(rise < kSizeLimit, qPrintable(QString::number(rise)));
        if (fault.served) {
            const std::size_t served = fault.served() - servedBefore;
            QVERIFY2(served <= fault.downloaderRequests, qPrintable(QString::number(served) + " requests"));
        }
    }

    void anUpdateThatMeetsAFaultLeavesTheCacheFileAsItWasAndCountsNoNewItems_data() { AddFaultRows(); }

    void anUpdateThatMeetsAFaultLeavesTheCacheFileAsItWasAndCountsNoNewItems() {
        QFETCH(FaultCase, fault);
        StartWindowOn(fault.url);
        const QByteArray cached = ReadFile(m_data->cacheFile("1"));
        // Shows that the cache file really holds an item; otherwise "unchanged" could mean two
        // empty reads being equal.
        QVERIFY(cached.contains("Gardé un"));
        // No box and no login dialog is expected. The two answerers are there so that one that did
        // open is answered or counted rather than left waiting for a user.
        const MessageBoxAnswerer boxes(QMessageBox::Ok);
        const DialogAnswerer<frmAuthentification> login({});
        const std::size_t servedBefore = fault.served ? fault.served() : 0;

        QElapsedTimer clock;
        clock.start();
        QVERIFY(m_window->update("Premier"));
        qInfo("%s: %s after %lld ms, cache file %s", QTest::currentDataTag(), qPrintable(m_window->state()),
              clock.elapsed(), ReadFile(m_data->cacheFile("1")) == cached ? "untouched" : "CHANGED");

        // The row with the login page matters most here: its download ends as Complete, yet the
        // page is no feed and must not replace the cached one.
        QCOMPARE(ReadFile(m_data->cacheFile("1")), cached);
        // An update that met a fault ends with the usual text and a count of 0: the fault itself
        // is not told in the status text.
        QCOMPARE(m_window->state(), Done("Premier", 0));
        QVERIFY(!m_window->updater->isUpdating());
        QVERIFY(boxes.seen().isEmpty());
        QCOMPARE(login.openings(), 0);
        if (fault.served) {
            const std::size_t served = fault.served() - servedBefore;
            QVERIFY2(served <= fault.updaterRequests, qPrintable(QString::number(served) + " requests"));
        }
    }

    void eachEndClosesTheConnectionAtOnce_data() {
        QTest::addColumn<ClosingCase>("closing");
        QTest::newRow("a head line that never ends")
            << ClosingCase{.server = m_endlessLine.get(), .status = DownloadStatus::HeaderTooLarge};
        QTest::newRow("head lines that never stop")
            << ClosingCase{.server = m_endlessLines.get(), .status = DownloadStatus::HeaderTooLarge};
        QTest::newRow("a body that stops coming, at the time-out")
            << ClosingCase{.server = m_stallMidBody.get(), .status = DownloadStatus::TimedOut};
        QTest::newRow("an endless body, at the size limit")
            << ClosingCase{.server = m_endlessBody.get(), .status = DownloadStatus::TooLarge};
        QTest::newRow("a cancel in the middle of the body")
            << ClosingCase{.server = m_stallMidBody.get(), .cancel = true};
    }

    // A connection left open after its download ended would go on filling the memory, or hold the
    // server's, for as long as the server likes.
    void eachEndClosesTheConnectionAtOnce() {
        QFETCH(ClosingCase, closing);
        QTemporaryDir directory;
        QVERIFY(directory.isValid());
        Downloader downloader;
        downloader.setLimits(kFaultLimits);
        QSignalSpy completed(&downloader, &Downloader::downloadComplete);
        QSignalSpy progress(&downloader, &Downloader::downloadProgress);
        QSignalSpy closed(closing.server, &FaultServer::clientClosed);
        // The server outlives the rows and its count adds up over them, so only the difference
        // belongs to this download.
        const int closedBefore = closing.server->closedByClient();

        downloader.download(closing.server->url(QStringLiteral("/feed.xml")), 0,
                            directory.filePath(QStringLiteral("feed.xml")), QString(), QString());
        if (closing.cancel) {
            // The first progress signal shows that the body is coming. Cancelling earlier would
            // only try a connection that had not yet delivered anything.
            QVERIFY(progress.wait(kReportBound));
            downloader.cancel();
        } else {
            QVERIFY(completed.wait(kReportBound));
            QCOMPARE(completed.first().first().value<DownloadStatus>(), closing.status);
        }
        QElapsedTimer clock;
        clock.start();
        // wait() sees only signals emitted after it is called. The connection may have closed
        // while the test still waited for the download's end, so what the spy already holds is
        // looked at first.
        QVERIFY2(!closed.isEmpty() || closed.wait(kClosedWithin), "the server still holds the connection");
        qInfo("%s: the server saw the connection closed %lld ms after the end", QTest::currentDataTag(),
              clock.elapsed());

        QCOMPARE(closing.server->closedByClient() - closedBefore, 1);
        // cancel() ends a download without downloadComplete; the other cases report exactly once.
        QCOMPARE(completed.count(), closing.cancel ? 0 : 1);
    }

    void openingAnAddressThatMeetsAFaultTellsTheUser_data() {
        QTest::addColumn<OpeningCase>("opening");
        QTest::newRow("a server that accepts and never answers")
            << OpeningCase{.url = m_silent->url(QStringLiteral("/feed.xml")),
                           .boxes = {Error(QStringLiteral("Le serveur 127.0.0.1 n'a pas répondu à temps"))}};
        QTest::newRow("a head that never ends")
            << OpeningCase{.url = m_endlessLine->url(QStringLiteral("/feed.xml")),
                           .boxes = {Error(QStringLiteral("Les en-têtes de la réponse du serveur 127.0.0.1 "
                                                          "dépassent la taille autorisée"))}};
        QTest::newRow("a body that inflates past the size limit") << OpeningCase{
            .url = m_http->url("/bomb.xml"),
            .boxes = {Error(QStringLiteral("Le fichier envoyé par le serveur 127.0.0.1 dépasse "
                                           "la taille autorisée"))}};
        QTest::newRow("a redirect loop") << OpeningCase{
            .url = m_http->url("/loop"),
            .boxes = {Error(QStringLiteral("Le serveur 127.0.0.1 redirige vers d'autres adresses "
                                           "trop de fois de suite"))}};
        QTest::newRow("a redirect to ftp:") << OpeningCase{
            .url = m_http->url("/to-ftp"),
            .boxes = {Error(QStringLiteral("Le serveur 127.0.0.1 redirige vers une adresse non "
                                           "sécurisée ou qui n'est pas une adresse web"))}};
        QTest::newRow("a body shorter than its Content-Length")
            << OpeningCase{.url = m_short->url(QStringLiteral("/feed.xml")),
                           .boxes = {Error(QStringLiteral("La connexion au serveur 127.0.0.1 a échoué"))}};
        QTest::newRow("a port where nothing listens")
            << OpeningCase{.url = QStringLiteral("http://127.0.0.1:%1/feed.xml").arg(ClosedPort()),
                           .boxes = {Error(QStringLiteral("La connexion au serveur 127.0.0.1 a échoué"))}};
        QTest::newRow("a certificate no one trusts")
            << OpeningCase{.url = m_untrusted->url(QStringLiteral("/feed.xml")),
                           .boxes = {Error(QStringLiteral("Le certificat du serveur 127.0.0.1 n'est pas "
                                                          "reconnu : ") +
                                           StrangerRefusal())}};
        // The first download goes without credentials and meets the 401, and the dialog opens. The
        // two logins that follow bring two more downloads and two more dialogs, and the third
        // dialog is cancelled: 3 dialogs, 3 downloads, and no message box, as the user chose to
        // stop.
        QTest::newRow("a 401 whatever the credentials asks again until the user cancels")
            << OpeningCase{.url = m_http->url("/always-401"), .logins = 3, .downloads = 3};
        // Answered with No, so that the test does not go on to have the page opened in a browser.
        QTest::newRow("a login page instead of the feed") << OpeningCase{
            .url = m_http->url("/login.html"),
            .boxes = {{QStringLiteral("Avertissement"),
                       QStringLiteral("La ressource spécifiée n'est pas un fichier RSS valide, "
                                      "voulez-vous essayer d'ouvrir le fichier dans le "
                                      "navigateur ?"),
                       QMessageBox::Warning}},
            .answer = QMessageBox::No};
    }

    void openingAnAddressThatMeetsAFaultTellsTheUser() {
        QFETCH(OpeningCase, opening);
        // The subscription keeps its working address: in this test the fault comes only from the
        // address typed in the box.
        StartWindowOn(m_http->url("/premier.xml"));
        Downloader* dwlFeed = m_window->opener->dwlFeed();
        // The opener downloads with a Downloader of its own. StartWindowOn() shortens only the
        // updater's limits, so this one needs them as well.
        dwlFeed->setLimits(kFaultLimits);
        QSignalSpy completed(dwlFeed, &Downloader::downloadComplete);
        const MessageBoxAnswerer boxes(opening.answer);
        const auto logIn = [](const QString& password) {
            // The password is copied into the step, which runs long after this call and its
            // reference parameter are gone.
            return [password](frmAuthentification& dialog) {
                QTest::keyClicks(dialog.txtUsername(), kUser);
                QTest::keyClicks(dialog.txtPassword(), password);
                QTest::mouseClick(dialog.cmdOK(), Qt::LeftButton);
            };
        };
        // One step for each opening, in order: the right password, another one, then a cancel.
        // Rows without a login leave them unused, which the count of openings verifies.
        const DialogAnswerer<frmAuthentification> login(
            {logIn(kPassword), logIn(QStringLiteral("autre")),
             [](frmAuthentification& dialog) { QTest::mouseClick(dialog.cmdAnnuler(), Qt::LeftButton); }});

        m_window->window.txtURL()->setText(opening.url);
        QTest::keyClick(m_window->window.txtURL(), Qt::Key_Return);
        // The last 401 is reported before the dialog it leads to has been dealt with, so the
        // number of downloads alone would end the wait too early. The bound grows with the
        // downloads: three of them may take 3 * 8500 = 25500 ms.
        QVERIFY(QTest::qWaitFor(
            [&] {
                return completed.count() == opening.downloads && !dwlFeed->isBusy() &&
                       login.openings() == opening.logins;
            },
            opening.downloads * kReportBound));

        QCOMPARE(login.openings(), opening.logins);
        // The sizes are compared first, so the loop below cannot index past the boxes that were
        // seen.
        QCOMPARE(boxes.seen().size(), opening.boxes.size());
        for (qsizetype i = 0; i < opening.boxes.size(); ++i) {
            QCOMPARE(boxes.seen()[i].title, opening.boxes[i].title);
            QCOMPARE(boxes.seen()[i].text, opening.boxes[i].text);
            QCOMPARE(boxes.seen()[i].icon, opening.boxes[i].icon);
        }
        QVERIFY(m_window->listedTitles().isEmpty());
    }

    // Runs after a failed test too. The window goes first, as it was opened on the directory that
    // the data object holds; for tests that made no window both resets do nothing.
    void cleanup() {
        m_window.reset();
        m_data.reset();
    }

private:
    // A self-signed certificate for 127.0.0.1 named `subject`, and its key.
    void MakeCertificate(const QString& name, const QString& subject, QSslCertificate& certificate,
                         QSslKey& key) {
        QVERIFY(m_certificateDirectory.isValid());
        const QString keyFile = m_certificateDirectory.filePath(name + QStringLiteral("-key.pem"));
        const QString certificateFile = m_certificateDirectory.filePath(name + QStringLiteral("-cert.pem"));
        QProcess openssl;
        // "-nodes" leaves the key without a passphrase, as none is given when it is read back. The
        // address stands in subjectAltName, where the host check looks for it, and it is the same
        // in both certificates, so the stranger's is refused for want of trust and not for a wrong
        // host.
        openssl.start(QStringLiteral("openssl"),
                      {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                       "-keyout", keyFile, "-out", certificateFile, "-days", "1", "-subj", subject, "-addext",
                       "subjectAltName=IP:127.0.0.1"});
        // Also fails when the openssl tool cannot be started, since waitForFinished then gives
        // false.
        QVERIFY2(openssl.waitForFinished(30'000) && openssl.exitStatus() == QProcess::NormalExit &&
                     openssl.exitCode() == 0,
                 qPrintable(QStringLiteral("openssl could not make a certificate: ") +
                            QString::fromLocal8Bit(openssl.readAllStandardError())));
        const QList<QSslCertificate> certificates = QSslCertificate::fromPath(certificateFile);
        QCOMPARE(certificates.size(), 1);
        certificate = certificates.first();
        // The algorithm has to be the one the key was made with above, or the key comes out null.
        key = QSslKey(ReadFile(keyFile), QSsl::Ec, QSsl::Pem);
        QVERIFY(!key.isNull());
    }

    // How the TLS layer words its refusal of the stranger's certificate.
    QString StrangerRefusal() const {
        // The certificate signs itself and is not among the trusted ones, hence this error. Having
        // Qt build the text keeps the expected message equal to the one the program shows.
        return QSslError(QSslError::SelfSignedCertificate, m_strangerCertificate).errorString();
    }

    void ServeOnHttp() {
        LoopbackHttpServer& server = *m_http;
        server.handle("/feed.xml", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(kFeed, "application/rss+xml");
        });
        server.handle("/endless", [](const httplib::Request&, httplib::Response& response) {
            // The provider is called after this handler has returned, so its counter lives on the
            // heap, shared with the lambda and separate for each answer.
            const auto sent = std::make_shared<std::int64_t>(0);
            response.set_chunked_content_provider(
                "application/octet-stream", [sent](std::size_t, httplib::DataSink& sink) {
                    // Sent in pieces of 64 KiB: a large body held here would count as a rise in
                    // memory caused by the download, since the process is the same.
                    static const std::string piece(std::size_t{64} * 1024, 'e');
                    *sent += std::ssize(piece);
                    return *sent < kEndlessCap && sink.write(piece.data(), piece.size());
                });
        });
        server.handle("/bomb.xml", [](const httplib::Request&, httplib::Response& response) {
            // This header is what makes the client inflate the body, so that the size limit meets
            // the 4 GiB rather than the little that was sent.
            response.set_header("Content-Encoding", "gzip");
            const auto stream = std::make_shared<ZeroGzipStream>();
            response.set_chunked_content_provider(
                "application/octet-stream",
                [stream](std::size_t, httplib::DataSink& sink) { return stream->send(sink); });
        });
        // Each hop to an address of its own, so that the asks can be told from resent requests.
        server.handle("/loop", [](const httplib::Request& request, httplib::Response& response) {
            // The first ask has no "hop" and counts as 0, so the chain runs "/loop",
            // "/loop?hop=1", "/loop?hop=2" and so on without end.
            const int hop = request.has_param("hop") ? std::stoi(request.get_param_value("hop")) : 0;
            response.set_redirect("/loop?hop=" + std::to_string(hop + 1));
        });
        server.handle("/to-file", [](const httplib::Request&, httplib::Response& response) {
            // A file that Unix systems have: a client that followed the redirect would get a body
            // instead of failing for want of a file.
            response.set_redirect("file:///etc/passwd");
        });
        server.handle("/to-ftp", [](const httplib::Request&, httplib::Response& response) {
            response.set_redirect("ftp://127.0.0.1/feed.xml");
        });
        server.handle("/always-401", [](const httplib::Request&, httplib::Response& response) {
            // Sent without looking at the request, so that no credentials are ever accepted.
            response.status = 401;
            response.set_header("WWW-Authenticate", "Basic realm=\"Flux privés\"");
            response.set_content("refusé", "text/plain");
        });
        server.handle("/login.html", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(kLoginPage, "text/html");
        });
    }

    // Called from the data functions, which QtTest runs after initTestCase(), so the servers'
    // addresses are known by then.
    void AddFaultRows() {
        QTest::addColumn<FaultCase>("fault");
        // Returns a function rather than a number, because the requests are to be counted when a
        // test asks, not when the row is built. The path is copied into it, as the row outlives
        // this call.
        const auto servedAt = [this](const std::string& path) {
            return [this, path] { return DistinctRequests(m_http->requestsTo(path)); };
        };
        const auto url = [](const std::unique_ptr<FaultServer>& server) {
            return server->url(QStringLiteral("/feed.xml"));
        };
        QTest::newRow("a server that accepts and never answers")
            << FaultCase{.url = url(m_silent), .status = DownloadStatus::TimedOut};
        QTest::newRow("a server that drips a byte a second")
            << FaultCase{.url = url(m_drip), .status = DownloadStatus::TimedOut};
        QTest::newRow("a connection reset in the middle of the body")
            << FaultCase{.url = url(m_reset), .status = DownloadStatus::ConnectionFailed};
        QTest::newRow("a body shorter than its Content-Length")
            << FaultCase{.url = url(m_short), .status = DownloadStatus::ConnectionFailed};
        QTest::newRow("a head line that never ends")
            << FaultCase{.url = url(m_endlessLine), .status = DownloadStatus::HeaderTooLarge};
        QTest::newRow("head lines that never stop")
            << FaultCase{.url = url(m_endlessLines), .status = DownloadStatus::HeaderTooLarge};
        QTest::newRow("an endless chunked body")
            << FaultCase{.url = m_http->url("/endless"), .status = DownloadStatus::TooLarge};
        QTest::newRow("a small gzip body that inflates to gigabytes")
            << FaultCase{.url = m_http->url("/bomb.xml"), .status = DownloadStatus::TooLarge};
        // Eleven asks are "/loop" itself and ten redirects, the last of them to "/loop?hop=10".
        QTest::newRow("a redirect loop") << FaultCase{.url = m_http->url("/loop"),
                                                      .status = DownloadStatus::TooManyRedirects,
                                                      .served = servedAt("/loop"),
                                                      .downloaderRequests = 11,
                                                      .updaterRequests = 11};
        // The http server is never asked: the redirect is refused before it is followed.
        QTest::newRow("a redirect from https to http") << FaultCase{.url = url(m_tlsToHttp),
                                                                    .status = DownloadStatus::RedirectRefused,
                                                                    .served = servedAt("/feed.xml")};
        QTest::newRow("a certificate no one trusts")
            << FaultCase{.url = url(m_untrusted), .status = DownloadStatus::CertificateNotTrusted};
        QTest::newRow("a port where nothing listens")
            << FaultCase{.url = QStringLiteral("http://127.0.0.1:%1/feed.xml").arg(ClosedPort()),
                         .status = DownloadStatus::ConnectionFailed};
        QTest::newRow("a redirect to file:")
            << FaultCase{.url = m_http->url("/to-file"), .status = DownloadStatus::RedirectRefused};
        QTest::newRow("a redirect to ftp:")
            << FaultCase{.url = m_http->url("/to-ftp"), .status = DownloadStatus::RedirectRefused};
        // The downloader's credentials are sent once; the updater's subscription has none.
        QTest::newRow("a 401 whatever the credentials")
            << FaultCase{.url = m_http->url("/always-401"),
                         .status = DownloadStatus::CredentialsNeeded,
                         .served = servedAt("/always-401"),
                         .downloaderRequests = 2,
                         .updaterRequests = 1};
        // The Downloader does not judge what it fetched: a whole answer is Complete, and the page
        // takes the old file's place. Only the callers find out that it is no feed.
        QTest::newRow("a login page instead of the feed")
            << FaultCase{.url = m_http->url("/login.html"),
                         .status = DownloadStatus::Complete,
                         .written = QByteArray::fromStdString(kLoginPage),
                         .served = servedAt("/login.html"),
                         .downloaderRequests = 1,
                         .updaterRequests = 1};
    }

    // The tree window on a data directory whose first subscription, "Premier" (key 1, with a
    // cache file), is fetched from `url`; updates and openings use the short limits.
    void StartWindowOn(const QString& url) {
        m_data = std::make_unique<UpdateData>(*m_http, std::initializer_list<const char*>{"1"});
        QVERIFY(m_data->isValid());
        QByteArray feeds = ReadFile(m_data->feedsXml());
        // If the address were not in the file, the replacement below would change nothing and the
        // update would fetch a working feed instead of meeting the fault.
        QVERIFY(feeds.contains(m_http->url("/premier.xml").toUtf8()));
        feeds.replace(m_http->url("/premier.xml").toUtf8(), url.toUtf8());
        QFile file(m_data->feedsXml());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(feeds), feeds.size());
        file.close();
        // Made only after feeds.xml has been rewritten and closed: the tree is already filled when
        // the constructor returns, as the next line relies on.
        m_window = std::make_unique<UpdateWindow>(m_data->path());
        QVERIFY(m_window->node("Premier") != nullptr);
        m_window->updater->dwlUpdate()->setLimits(kFaultLimits);
        m_window->window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_window->window));
    }

    QTemporaryDir m_certificateDirectory;
    QSslCertificate m_certificate;
    QSslKey m_key;
    QSslCertificate m_strangerCertificate;
    QSslKey m_strangerKey;
    std::unique_ptr<LoopbackHttpServer> m_http;
    std::unique_ptr<FaultServer> m_silent;
    std::unique_ptr<FaultServer> m_drip;
    std::unique_ptr<FaultServer> m_reset;
    std::unique_ptr<FaultServer> m_short;
    std::unique_ptr<FaultServer> m_endlessLine;
    std::unique_ptr<FaultServer> m_endlessLines;
    std::unique_ptr<FaultServer> m_endlessBody;
    std::unique_ptr<FaultServer> m_stallMidBody;
    std::unique_ptr<FaultServer> m_tlsFeed;
    std::unique_ptr<FaultServer> m_tlsToHttp;
    std::unique_ptr<FaultServer> m_untrusted;
    // Declared after the servers, with the window after the data it is opened on, so that
    // destruction in reverse order follows the same order as cleanup().
    std::unique_ptr<UpdateData> m_data;
    std::unique_ptr<UpdateWindow> m_window;
};

// Provides the QApplication that the tests with windows and dialogs need, and runs the private
// slots.
QTEST_MAIN(NetworkFaultsTest)
#include "NetworkFaultsTest.moc"
