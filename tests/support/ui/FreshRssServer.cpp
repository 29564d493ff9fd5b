#include "support/ui/FreshRssServer.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QStringList>
#include <QTcpServer>

namespace tamsik::test {
namespace {

// Installing PHP the first time on a slow mirror takes minutes; a start after that, seconds.
constexpr int kScriptLimitMs = 280'000;

// A port nothing listens on now. Another program may take it before the server does; the start
// then fails and says so, it does not hang.
int FreePort() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0)) {
        return -1;
    }
    return probe.serverPort();
}

} // namespace

QString FreshRssServer::Script() {
    const QString shared = qEnvironmentVariableIsSet("TAMSIK_TEST_SHARED")
                               ? qEnvironmentVariable("TAMSIK_TEST_SHARED")
                               : QStringLiteral(TAMSIK_SOURCE_ROOT "/../shared");
    const QString script = QDir::cleanPath(shared + QStringLiteral("/testing/freshrss.sh"));
    return QFileInfo(script).isFile() ? script : QString();
}

FreshRssServer::~FreshRssServer() {
    if (m_started) {
        run({QStringLiteral("stop"), m_serverDirectory}, nullptr);
    }
}

bool FreshRssServer::run(const QStringList& arguments, QByteArray* output) {
    QProcess script;
    script.setProgram(Script());
    script.setArguments(arguments);
    script.setProcessChannelMode(QProcess::SeparateChannels);
    // FreshRSS's command-line tools fail when their input is a pipe that stays open.
    script.setStandardInputFile(QProcess::nullDevice());
    script.start();
    if (!script.waitForFinished(kScriptLimitMs)) {
        script.kill();
        script.waitForFinished();
        m_error = QStringLiteral("freshrss.sh %1 did not end").arg(arguments.join(QLatin1Char(' ')));
        return false;
    }
    const QByteArray printed = script.readAllStandardOutput();
    if (output) {
        *output = printed;
    }
    if (script.exitStatus() != QProcess::NormalExit || script.exitCode() != 0) {
        m_error = QStringLiteral("freshrss.sh %1 failed (%2): %3%4")
                      .arg(arguments.join(QLatin1Char(' ')))
                      .arg(script.exitCode())
                      .arg(QString::fromUtf8(printed), QString::fromUtf8(script.readAllStandardError()));
        return false;
    }
    return true;
}

bool FreshRssServer::start() {
    if (Script().isEmpty()) {
        m_error = QStringLiteral("freshrss.sh is missing");
        return false;
    }
    if (!m_directory.isValid()) {
        m_error = QStringLiteral("no temporary directory");
        return false;
    }
    m_serverDirectory = m_directory.filePath(QStringLiteral("freshrss"));
    QByteArray printed;
    if (!run({QStringLiteral("start"), m_serverDirectory, QString::number(FreePort())}, &printed)) {
        // A server that started before failing its check is stopped all the same.
        run({QStringLiteral("stop"), m_serverDirectory}, nullptr);
        return false;
    }
    m_started = true;
    for (const QByteArray& line : printed.split('\n')) {
        const qsizetype equals = line.indexOf('=');
        const QByteArray name = line.left(equals);
        const QString value = QString::fromUtf8(line.mid(equals + 1));
        if (name == "FRESHRSS_URL") {
            m_apiRoot = QUrl(value);
        } else if (name == "FRESHRSS_USER") {
            m_user = value;
        } else if (name == "FRESHRSS_API_PASSWORD") {
            m_apiPassword = value;
        }
    }
    if (!m_apiRoot.isValid() || m_user.isEmpty() || m_apiPassword.isEmpty()) {
        m_error = QStringLiteral("freshrss.sh start printed no address or login: %1")
                      .arg(QString::fromUtf8(printed));
        return false;
    }
    return true;
}

bool FreshRssServer::refresh() {
    return run({QStringLiteral("refresh"), m_serverDirectory}, nullptr);
}

QStringList FreshRssServer::answeredRequests() {
    // PHP's server answers one request at a time and logs each once it is answered: when a
    // request of this function's own is in the log, every one before it is too.
    const QByteArray marker = QStringLiteral("/answered-requests-%1").arg(++m_markers).toUtf8();
    QNetworkAccessManager network;
    network.setProxy(QNetworkProxy::NoProxy);
    QUrl url = m_apiRoot;
    url.setPath(QString::fromUtf8(marker));
    QNetworkRequest request(url);
    // The server sends a path it does not know to its start page: no second request.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reply = network.get(request);
    const bool replied = QTest::qWaitFor([reply] { return reply->isFinished(); }, 10'000);
    reply->deleteLater();
    QStringList answered;
    const bool logged =
        replied && QTest::qWaitFor(
                       [&] {
                           answered.clear();
                           QFile log(QDir(m_serverDirectory).filePath(QStringLiteral("server.log")));
                           if (!log.open(QIODevice::ReadOnly)) {
                               return false;
                           }
                           // "[date] 127.0.0.1:port [200]: GET /api/greader.php/..."
                           for (const QByteArray& line : log.readAll().split('\n')) {
                               const qsizetype status = line.indexOf("]: ");
                               if (line.contains(marker)) {
                                   return true;
                               }
                               if (status >= 0 && !line.contains("/answered-requests-")) {
                                   answered << QString::fromUtf8(line.mid(status + 3));
                               }
                           }
                           return false;
                       },
                       10'000);
    return logged ? answered : QStringList{QStringLiteral("(the server's log did not show its answers)")};
}

} // namespace tamsik::test
