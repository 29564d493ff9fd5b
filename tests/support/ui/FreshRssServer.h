#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

// In a test function: without the shared script the test fails under CI, which has it, and is
// skipped elsewhere, saying why.
#define TAMSIK_REQUIRE_FRESHRSS_SCRIPT()                                                                     \
    do {                                                                                                     \
        if (::tamsik::test::FreshRssServer::Script().isEmpty()) {                                            \
            if (qEnvironmentVariableIsSet("CI")) {                                                           \
                QFAIL(::tamsik::test::FreshRssServer::kScriptMissing);                                       \
            }                                                                                                \
            QSKIP(::tamsik::test::FreshRssServer::kScriptMissing);                                           \
        }                                                                                                    \
    } while (false)

namespace tamsik::test {

// A real FreshRSS server for the synchronisation tests, run by the shared test script
// freshrss.sh in a temporary directory, on a free port of 127.0.0.1. It fetches feeds only when
// asked (`refresh`) or when a subscription is added. Owns its directory and the server process;
// the destructor stops the server.
class FreshRssServer {
public:
    // $TAMSIK_TEST_SHARED/testing/freshrss.sh when that variable is set, else
    // ../shared/testing/freshrss.sh beside the project's root; empty when the script is missing.
    static QString Script();
    static constexpr const char* kScriptMissing =
        "the shared test script freshrss.sh is missing (../shared/testing beside the project, "
        "or $TAMSIK_TEST_SHARED/testing)";

    FreshRssServer() = default;
    ~FreshRssServer();
    FreshRssServer(const FreshRssServer&) = delete;
    FreshRssServer& operator=(const FreshRssServer&) = delete;

    // Installs PHP when it is missing (minutes, the first time), unpacks and starts the server.
    // False with `error()` saying why.
    bool start();
    // Makes the server fetch every feed it is subscribed to, now.
    bool refresh();
    // The requests the server answered since it started, "GET /api/greader.php/..." as its log
    // lists them, leaving out the ones this function makes.
    QStringList answeredRequests();

    // "http://127.0.0.1:<port>/api/greader.php"
    QUrl apiRoot() const { return m_apiRoot; }
    QString user() const { return m_user; }
    QString apiPassword() const { return m_apiPassword; }
    QString error() const { return m_error; }

private:
    bool run(const QStringList& arguments, QByteArray* output);

    QTemporaryDir m_directory;
    QString m_serverDirectory;
    QUrl m_apiRoot;
    QString m_user;
    QString m_apiPassword;
    QString m_error;
    bool m_started = false;
    int m_markers = 0;
};

} // namespace tamsik::test
