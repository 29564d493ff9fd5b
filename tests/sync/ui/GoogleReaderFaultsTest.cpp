/*
 * Checks how the Google Reader client behaves when a server fails, refuses, redirects or answers
 * in another form. ScriptedApi plays an API whose logins and tokens are numbered, so that a test
 * can declare the early ones expired, and FaultServer gives raw answers, silence or an untrusted
 * certificate. Many tests are tables whose rows name a call; RunCall makes it and reduces it to
 * success or failure. The checks then cover the kind of failure, the exact message and the
 * requests the server recorded, which show how often the client tried and what it sent where.
 */
#include <atomic>
#include <charconv>
#include <memory>
#include <string>
#include <vector>

#include <QHostAddress>
#include <QProcess>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QSslError>
#include <QSslKey>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include "support/ui/FaultServer.h"
#include "support/ui/FileContents.h"
#include "support/ui/LoopbackHttpServer.h"
#include "sync/core/StreamIds.h"
#include "sync/ui/AwaitReply.h"
#include "sync/ui/GoogleReaderClient.h"

using tamsik::GoogleReaderAccount;
using tamsik::GoogleReaderClient;
using tamsik::Item;
using tamsik::ItemId;
using tamsik::ItemIdsPage;
using tamsik::ItemsPage;
using tamsik::StreamQuery;
using tamsik::Subscription;
using tamsik::SyncDone;
using tamsik::SyncFailure;
using tamsik::Tag;
using tamsik::UnreadCount;
using tamsik::test::Await;
using tamsik::test::Awaited;
using tamsik::test::FaultServer;
using tamsik::test::LoopbackHttpServer;
using tamsik::test::ReadFile;
using namespace std::chrono_literals;

// Lets addColumn and QFETCH carry the kind of failure as a column. The macro has to stand outside
// any namespace.
Q_DECLARE_METATYPE(SyncFailure::Kind)

namespace {

// The accent and the "@" must be encoded in the login form as well.
const QString kLogin = QStringLiteral("lé@exemple.org");
// Every character a form must encode, so that a login with the password decoded wrong fails.
const QString kPassword = QStringLiteral("p&ss=+ wörd/%");
// Bounds the row whose server never answers; the other rows of that test end sooner by themselves.
constexpr auto kShortTimeout = 300ms;

// A Google Reader API scripted on the loopback server, at /api. Its n-th login answers
// "Auth=login<n>", its n-th token "token<n>". Reads and writes are accepted with the login and
// the token numbered from `acceptedLogin` and `acceptedToken` on; 0 accepts none. The other
// answers are the test's.
class ScriptedApi {
public:
    // Sets up the login and the token; the other paths come from answer(). The handlers keep
    // `this`, so the object must stay where it was built, and its atomic members already prevent
    // copying and moving it.
    explicit ScriptedApi(const std::string& address = "127.0.0.1")
        : m_server(address) {
        m_server.handle("/api/accounts/ClientLogin", [this](const httplib::Request& request,
                                                            httplib::Response& response) {
            // The parameters are compared after the server has decoded the form, so a wrong
            // encoding on the client's side ends in a 401.
            if (request.get_param_value("Email") != kLogin.toStdString() ||
                request.get_param_value("Passwd") != kPassword.toStdString()) {
                response.status = 401;
                response.set_content("Unauthorized!", "text/plain");
                return;
            }
            // Counted after the credentials are checked, so logins() gives the logins granted and
            // not those attempted. The first one is numbered 1.
            const int login = ++m_logins;
            // A session cookie, as a web application in front of the API may set one.
            response.set_header("Set-Cookie", "session=s" + std::to_string(login) + "; Path=/");
            response.set_content("SID=s\nLSID=null\nAuth=login" + std::to_string(login) + "\n", "text/plain");
        });
        m_server.handle("/api/reader/api/0/token",
                        [this](const httplib::Request& request, httplib::Response& response) {
                            // A token is itself given only to an accepted login. With logins
                            // accepted from 2 on, the first token request is refused and has to be
                            // sent again after a new login.
                            if (!loginAccepted(request, response)) {
                                return;
                            }
                            // The number grows when a token is handed out, not when a request for
                            // one is refused.
                            response.set_content("token" + std::to_string(++m_tokens), "text/plain");
                        });
    }

    // Lets a test put its own handler on a path or look at the requests that came in.
    LoopbackHttpServer& server() { return m_server; }
    QUrl root() const { return QUrl(m_server.url("/api")); }
    int logins() const { return m_logins; }
    // Counts the requests that reached the path, refused ones included, which is what the tests on
    // sending again rely on.
    std::size_t requestsTo(const std::string& path) const {
        return m_server.requestsTo("/api/" + path).size();
    }

    // With 1, the default, each login handed out is good; with 2 the first looks expired; with 0
    // none is ever good.
    void setAcceptedLogin(int first) { m_acceptedLogin = first; }
    void setAcceptedToken(int first) { m_acceptedToken = first; }

    // `path` below the root answers `body` to a request the login (and for a POST, the token)
    // lets through.
    void answer(const std::string& path, std::string body, std::string type = "application/json") {
        // The handler owns its copies of the body and the type, since it answers long after
        // answer() has returned.
        m_server.handle("/api/" + path, [this, body = std::move(body), type = std::move(type)](
                                            const httplib::Request& request, httplib::Response& response) {
            if (!loginAccepted(request, response)) {
                return;
            }
            // The login is checked first, then the token for a POST that writes. A request refused
            // for its login is never judged on its token.
            if (request.method == "POST" && !IsReadingPost(request) && !tokenAccepted(request, response)) {
                return;
            }
            response.set_content(body, type);
        });
    }

private:
    // Item contents are read with a POST although nothing is changed, so no token is asked for
    // there.
    static bool IsReadingPost(const httplib::Request& request) {
        return request.path.ends_with("/stream/items/contents");
    }

    // True when the text is the prefix followed by nothing but a number from `first` on. With the
    // prefix "token" and 2, "token2" passes, while "token1", "token" and "token2x" do not.
    static bool Numbered(const std::string& text, const std::string& prefix, int first) {
        if (first == 0 || !text.starts_with(prefix)) {
            return false;
        }
        int number = 0;
        const char* digits = text.data() + prefix.size();
        const auto [end, error] = std::from_chars(digits, text.data() + text.size(), number);
        // The parse must succeed and reach the end of the text, or trailing characters would be
        // let through.
        return error == std::errc() && end == text.data() + text.size() && number >= first;
    }

    // A refused login and a refused token get the same answer, so the client cannot tell from it
    // which of the two to renew.
    static void Refuse(httplib::Response& response) {
        response.status = 401;
        response.set_header("Google-Bad-Token", "true");
        response.set_content("Unauthorized!", "text/plain");
    }

    bool loginAccepted(const httplib::Request& request, httplib::Response& response) const {
        // The header must hold the scheme and the login exactly as the client should write them,
        // as in "GoogleLogin auth=login1".
        if (Numbered(request.get_header_value("Authorization"), "GoogleLogin auth=login", m_acceptedLogin)) {
            return true;
        }
        Refuse(response);
        return false;
    }

    bool tokenAccepted(const httplib::Request& request, httplib::Response& response) const {
        // The token travels as the form parameter T, beside the fields of the write.
        if (Numbered(request.get_param_value("T"), "token", m_acceptedToken)) {
            return true;
        }
        Refuse(response);
        return false;
    }

    LoopbackHttpServer m_server;
    // The handlers run on the server's thread while the test reads the counts and sets the limits,
    // hence the atomics.
    std::atomic<int> m_logins = 0;
    std::atomic<int> m_tokens = 0;
    std::atomic<int> m_acceptedLogin = 1;
    std::atomic<int> m_acceptedToken = 1;
};

GoogleReaderAccount AccountAt(const QUrl& root) {
    return {root, kLogin, kPassword};
}

// A port of 127.0.0.1 that nothing listens on: one the system just gave and took back.
int DeadPort() {
    // The probe closes when the function returns, which frees the port again. If it could not
    // listen at all, port 1 is given instead.
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 1;
}

// Runs the call a test row names and gives how it ended, its value dropped.
Awaited<SyncDone> RunCall(GoogleReaderClient& client, const QString& call) {
    // Turns a result of any value type into one without a value, so that RunCall has a single
    // return type. A call that got no reply keeps its empty outcome, and a failure is passed on
    // whole.
    const auto ended = [](const auto& awaited) {
        Awaited<SyncDone> result;
        result.repliedWithinTheCall = awaited.repliedWithinTheCall;
        if (awaited.outcome) {
            result.outcome = awaited.outcome->ok()
                                 ? tamsik::SyncOutcome<SyncDone>(SyncDone{})
                                 : tamsik::SyncOutcome<SyncDone>(awaited.outcome->failure());
        }
        return result;
    };
    if (call == QLatin1String("test")) {
        return Await<SyncDone>([&](auto reply) { client.testConnection(reply); });
    }
    if (call == QLatin1String("subscriptions")) {
        return ended(Await<std::vector<Subscription>>([&](auto reply) { client.subscriptions(reply); }));
    }
    if (call == QLatin1String("tags")) {
        return ended(Await<std::vector<Tag>>([&](auto reply) { client.tags(reply); }));
    }
    if (call == QLatin1String("unread")) {
        return ended(Await<std::vector<UnreadCount>>([&](auto reply) { client.unreadCounts(reply); }));
    }
    if (call == QLatin1String("ids")) {
        // A query left at its defaults is about the reading list.
        return ended(Await<ItemIdsPage>([&](auto reply) { client.itemIds(StreamQuery{}, reply); }));
    }
    if (call == QLatin1String("all ids")) {
        return ended(
            Await<std::vector<ItemId>>([&](auto reply) { client.allItemIds(StreamQuery{}, reply); }));
    }
    if (call == QLatin1String("contents")) {
        // For the contents the stream is part of the path, so this asks for the address ending in
        // "user/-/state/com.google/reading-list", which the tests script.
        return ended(Await<ItemsPage>([&](auto reply) { client.streamContents(StreamQuery{}, reply); }));
    }
    if (call == QLatin1String("items")) {
        return ended(Await<std::vector<Item>>([&](auto reply) { client.itemContents({ItemId{7}}, reply); }));
    }
    if (call == QLatin1String("mark read")) {
        return Await<SyncDone>([&](auto reply) { client.markRead({ItemId{7}}, true, reply); });
    }
    // A name that matches no call gives a result without an outcome.
    return {};
}

} // namespace

// Unlike the tests that run against FreshRSS, these share nothing: each builds its own server and
// client, so their order does not matter.
class GoogleReaderFaultsTest : public QObject {
    Q_OBJECT

private slots:
    void aServerThatGivesNoApiAnswerFails_data();
    void aServerThatGivesNoApiAnswerFails();
    void anAnswerThatIsNotTheApisFails_data();
    void anAnswerThatIsNotTheApisFails();
    void aContinuationGivenAgainEndsTheWalk();
    void aRefusedLoginOrTokenIsRenewedOnceAndTheCallSentAgain_data();
    void aRefusedLoginOrTokenIsRenewedOnceAndTheCallSentAgain();
    void callsMadeTogetherShareOneLogin();
    void noCookieTheServerSetsIsSentBack();
    void credentialsGoOnlyToTheApisHost_data();
    void credentialsGoOnlyToTheApisHost();
    void noReplyComesOnceTheClientIsGone();
    void anUntrustedCertificateFails();
    void theFormsOtherServersWriteAreReadToo();
};

// The first column picks the server the test builds. The message is compared word for word, as it
// is the text a user reads.
void GoogleReaderFaultsTest::aServerThatGivesNoApiAnswerFails_data() {
    QTest::addColumn<QString>("server");
    QTest::addColumn<SyncFailure::Kind>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("nothing listens") << "dead" << SyncFailure::Kind::Unreachable
                                     << "Synchronisation impossible : le serveur 127.0.0.1 ne répond pas.";
    QTest::newRow("unknown host")
        << "unknown" << SyncFailure::Kind::HostNotFound
        << "Synchronisation impossible : le serveur tamsik-test.invalid est introuvable.";
    QTest::newRow("no answer")
        << "silent" << SyncFailure::Kind::TimedOut
        << "Synchronisation impossible : le serveur 127.0.0.1 n'a pas répondu à temps.";
    QTest::newRow("closed without an answer")
        << "closed" << SyncFailure::Kind::Unreachable
        << "Synchronisation impossible : le serveur 127.0.0.1 ne répond pas.";
    QTest::newRow("a web page")
        << "html" << SyncFailure::Kind::UnexpectedAnswer
        << "Synchronisation impossible : la réponse du serveur 127.0.0.1 n'est pas celle "
           "d'un serveur Google Reader ; vérifiez l'adresse de l'API.";
    QTest::newRow("an error page") << "error" << SyncFailure::Kind::Refused
                                   << "Synchronisation impossible : le serveur 127.0.0.1 a refusé la demande "
                                      "(erreur 500).";
}

// Builds the server the row names, then runs the connection test against it with a short timeout.
void GoogleReaderFaultsTest::aServerThatGivesNoApiAnswerFails() {
    QFETCH(QString, server);
    QFETCH(SyncFailure::Kind, kind);
    QFETCH(QString, message);
    // Stays null for the two rows that need no listener. Declared before the client, it is
    // destroyed after it.
    std::unique_ptr<FaultServer> fault;
    QUrl root;
    if (server == QLatin1String("dead")) {
        root = QUrl(QStringLiteral("http://127.0.0.1:%1/api/greader.php").arg(DeadPort()));
    } else if (server == QLatin1String("unknown")) {
        // The .invalid domain is reserved, so no host has a name in it and the lookup fails.
        root = QUrl(QStringLiteral("http://tamsik-test.invalid/api/greader.php"));
    } else {
        // The row "silent" keeps this default; the three other rows that need a listener replace
        // it.
        FaultServer::Behaviour behaviour = FaultServer::Silent();
        if (server == QLatin1String("closed")) {
            // An empty answer: the connection closes without a single byte of HTTP.
            behaviour = FaultServer::Answer({});
        } else if (server == QLatin1String("html")) {
            behaviour =
                FaultServer::Answer("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 43\r\n\r\n"
                                    "<html><body>Bienvenue, Auth=</body></html>");
        } else if (server == QLatin1String("error")) {
            behaviour = FaultServer::Answer("HTTP/1.1 500 Internal Server Error\r\nContent-Type: "
                                            "text/plain\r\nContent-Length: 5\r\n\r\nPanne");
        }
        fault = std::make_unique<FaultServer>(std::move(behaviour));
        QVERIFY(fault->isListening());
        root = QUrl(fault->url(QStringLiteral("/api/greader.php")));
    }
    GoogleReaderClient client(AccountAt(root));
    client.setTimeout(kShortTimeout);
    const auto tested = Await<SyncDone>([&](auto reply) { client.testConnection(reply); });
    QVERIFY2(tested.failedWith(kind), qPrintable(tested.description()));
    QCOMPARE(tested.description(), message);
    // The text of the connection test must be the same sentence as the failure's own description.
    QCOMPARE(QString::fromStdString(tamsik::ConnectionTestMessage(*tested.outcome)), message);
}

// Each row spoils one answer: the call to make, the path below /api that gives the bad answer, and
// its body. The other answers that call needs stay good.
void GoogleReaderFaultsTest::anAnswerThatIsNotTheApisFails_data() {
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("body");
    // The two other values of a login answer are there, but no "Auth=" line, so there is no login
    // to go on with.
    QTest::newRow("a login without its token") << "test"
                                               << "accounts/ClientLogin"
                                               << "SID=s\nLSID=l\n";
    // A write fetches its token first, so this page is met before anything is sent to edit-tag.
    QTest::newRow("a token page in HTML") << "mark read"
                                          << "reader/api/0/token"
                                          << "<html><body>Connexion</body></html>";
    QTest::newRow("a list in HTML") << "subscriptions"
                                    << "reader/api/0/subscription/list"
                                    << "<!DOCTYPE html><html><body>Portail</body></html>";
    QTest::newRow("broken JSON") << "subscriptions"
                                 << "reader/api/0/subscription/list"
                                 << "{\"subscriptions\":[{\"id\":\"feed/1\",";
    QTest::newRow("JSON without the list") << "subscriptions"
                                           << "reader/api/0/subscription/list"
                                           << "{\"feeds\":[]}";
    // An entry without its id fails the whole list; it is not skipped.
    QTest::newRow("a subscription without its id") << "subscriptions"
                                                   << "reader/api/0/subscription/list"
                                                   << "{\"subscriptions\":[{\"title\":\"Sans id\"}]}";
    QTest::newRow("a list that is no object") << "subscriptions"
                                              << "reader/api/0/subscription/list"
                                              << "[]";
    QTest::newRow("a label without its id") << "tags"
                                            << "reader/api/0/tag/list"
                                            << "{\"tags\":[{\"type\":\"folder\"}]}";
    QTest::newRow("a count without its number") << "unread"
                                                << "reader/api/0/unread-count"
                                                << "{\"unreadcounts\":[{\"id\":\"feed/1\"}]}";
    // An id must read as a number, even when it comes as a string.
    QTest::newRow("an id that is no number") << "ids"
                                             << "reader/api/0/stream/items/ids"
                                             << "{\"itemRefs\":[{\"id\":\"douze\"}]}";
    QTest::newRow("ids without their list") << "ids"
                                            << "reader/api/0/stream/items/ids"
                                            << "{\"continuation\":\"c\"}";
    QTest::newRow("an item without its id")
        << "contents"
        << "reader/api/0/stream/contents/user/-/state/com.google/reading-list"
        << "{\"items\":[{\"title\":\"Sans id\"}]}";
    QTest::newRow("items in HTML") << "items"
                                   << "reader/api/0/stream/items/contents"
                                   << "<html></html>";
    // A write is answered with "OK" and nothing else: a page that merely contains the word does
    // not count as success.
    QTest::newRow("a write answered with a page") << "mark read"
                                                  << "reader/api/0/edit-tag"
                                                  << "<html><body>OK</body></html>";
}

void GoogleReaderFaultsTest::anAnswerThatIsNotTheApisFails() {
    QFETCH(QString, call);
    QFETCH(QString, path);
    QFETCH(QString, body);
    ScriptedApi api;
    QVERIFY(api.server().isListening());
    // Gives the writes a good answer to start with; for the row that spoils edit-tag itself, the
    // handler set below takes its place.
    api.answer("reader/api/0/edit-tag", "OK", "text/plain");
    if (path == QLatin1String("accounts/ClientLogin")) {
        // Set on the server directly, because answer() would ask for an accepted login, which a
        // request that is just logging in cannot have.
        api.server().handle(
            "/api/accounts/ClientLogin",
            [body = body.toStdString()](const httplib::Request&, httplib::Response& response) {
                response.set_content(body, "text/plain");
            });
    } else if (path == QLatin1String("reader/api/0/token")) {
        api.server().handle(
            "/api/reader/api/0/token",
            [body = body.toStdString()](const httplib::Request&, httplib::Response& response) {
                response.set_content(body, "text/html");
            });
    } else {
        api.answer(path.toStdString(), body.toStdString());
    }
    GoogleReaderClient client(AccountAt(api.root()));
    const Awaited<SyncDone> ended = RunCall(client, call);
    QVERIFY2(ended.failedWith(SyncFailure::Kind::UnexpectedAnswer), qPrintable(ended.description()));
    // Shows that the spoilt answer was really asked for, so that the failure does not come from an
    // earlier step.
    QVERIFY(api.requestsTo(path.toStdString()) >= 1);
}

void GoogleReaderFaultsTest::aContinuationGivenAgainEndsTheWalk() {
    ScriptedApi api;
    // The path gives this same page whatever is asked, so its continuation leads back to itself
    // and a walk that merely followed it would never end.
    api.answer("reader/api/0/stream/items/ids",
               "{\"itemRefs\":[{\"id\":\"1\"}],\"continuation\":\"encore\"}");
    GoogleReaderClient client(AccountAt(api.root()));
    const Awaited<SyncDone> ended = RunCall(client, QStringLiteral("all ids"));
    QVERIFY2(ended.failedWith(SyncFailure::Kind::UnexpectedAnswer), qPrintable(ended.description()));
    // The first page, then the one its continuation asked for, which gave it again.
    QCOMPARE(api.requestsTo("reader/api/0/stream/items/ids"), std::size_t{2});
}

// Each row sets from which number on logins and tokens are good, then gives the logins granted and
// the requests expected for the token and for the call itself.
void GoogleReaderFaultsTest::aRefusedLoginOrTokenIsRenewedOnceAndTheCallSentAgain_data() {
    QTest::addColumn<QString>("call");
    QTest::addColumn<int>("acceptedLogin");
    QTest::addColumn<int>("acceptedToken");
    QTest::addColumn<bool>("succeeds");
    QTest::addColumn<int>("logins");
    QTest::addColumn<int>("tokenRequests");
    QTest::addColumn<int>("callRequests");
    // The list is refused with login1, the client logs in again, and login2 is accepted: two
    // logins, two requests for the list, no token.
    QTest::newRow("a read, the first login expired") << "subscriptions" << 2 << 1 << true << 2 << 0 << 2;
    // No login is ever good, so the same two rounds take place and the client then gives up
    // instead of trying a third time.
    QTest::newRow("a read, every login refused") << "subscriptions" << 0 << 1 << false << 2 << 0 << 2;
    // The login is good, so after token1 is refused a new token is enough: edit-tag is sent twice
    // with a single login.
    QTest::newRow("a write, the first token stale") << "mark read" << 1 << 2 << true << 1 << 2 << 2;
    // The token is fetched again; that fetch finds the login expired and logs in again.
    QTest::newRow("a write, the first login expired") << "mark read" << 2 << 1 << true << 2 << 2 << 1;
    // A new token, then a new login and its token: three sendings, and no more.
    QTest::newRow("a write, every token refused") << "mark read" << 1 << 0 << false << 2 << 3 << 3;
}

void GoogleReaderFaultsTest::aRefusedLoginOrTokenIsRenewedOnceAndTheCallSentAgain() {
    QFETCH(QString, call);
    QFETCH(int, acceptedLogin);
    QFETCH(int, acceptedToken);
    QFETCH(bool, succeeds);
    QFETCH(int, logins);
    QFETCH(int, tokenRequests);
    QFETCH(int, callRequests);
    ScriptedApi api;
    // Both limits are in place before the first request, so the numbers in the row hold from the
    // first login on.
    api.setAcceptedLogin(acceptedLogin);
    api.setAcceptedToken(acceptedToken);
    api.answer("reader/api/0/subscription/list", "{\"subscriptions\":[]}");
    api.answer("reader/api/0/edit-tag", "OK", "text/plain");
    GoogleReaderClient client(AccountAt(api.root()));
    const Awaited<SyncDone> ended = RunCall(client, call);
    if (succeeds) {
        QVERIFY_SUCCEEDED(ended);
    } else {
        // A token refused to the end is reported as a wrong login too, since the server's answer
        // is the same for both.
        QVERIFY2(ended.failedWith(SyncFailure::Kind::WrongLogin), qPrintable(ended.description()));
    }
    QCOMPARE(api.logins(), logins);
    // A token request that was refused for its login counts here, although no token was handed
    // out.
    QCOMPARE(api.requestsTo("reader/api/0/token"), static_cast<std::size_t>(tokenRequests));
    const std::string path =
        call == QLatin1String("mark read") ? "reader/api/0/edit-tag" : "reader/api/0/subscription/list";
    QCOMPARE(api.requestsTo(path), static_cast<std::size_t>(callRequests));
}

// Starts four calls at once and checks that the work they have in common, the login and the write
// token, is done once.
void GoogleReaderFaultsTest::callsMadeTogetherShareOneLogin() {
    ScriptedApi api;
    api.answer("reader/api/0/subscription/list", "{\"subscriptions\":[]}");
    api.answer("reader/api/0/tag/list", "{\"tags\":[]}");
    api.answer("reader/api/0/edit-tag", "OK", "text/plain");
    GoogleReaderClient client(AccountAt(api.root()));
    int replies = 0;
    int failures = 0;
    // Takes an outcome of any type, so the same callback serves the lists and the writes. It keeps
    // references to the two counters, which outlive the replies waited for below.
    const auto count = [&](const auto& outcome) {
        ++replies;
        failures += outcome.ok() ? 0 : 1;
    };
    // The four calls are made before control returns to the event loop, so the later ones start
    // while the first login is still pending.
    client.subscriptions(count);
    client.tags(count);
    client.markRead({ItemId{1}}, true, count);
    client.markRead({ItemId{2}}, false, count);
    // Runs the event loop until the four replies are in, or fails after a time limit.
    QTRY_COMPARE(replies, 4);
    QCOMPARE(failures, 0);
    QCOMPARE(api.logins(), 1);
    // The two writes wait for the same token, although they mark in opposite directions.
    QCOMPARE(api.requestsTo("reader/api/0/token"), std::size_t{1});
}

void GoogleReaderFaultsTest::noCookieTheServerSetsIsSentBack() {
    ScriptedApi api;
    api.answer("reader/api/0/subscription/list", "{\"subscriptions\":[]}");
    GoogleReaderClient client(AccountAt(api.root()));
    // Two calls, so that there are requests after the login whose answer set the cookie.
    for (int call = 0; call < 2; ++call) {
        const auto listed =
            Await<std::vector<Subscription>>([&](auto reply) { client.subscriptions(reply); });
        QVERIFY_SUCCEEDED(listed);
    }
    const std::vector<tamsik::test::RecordedRequest> sent = api.server().requests();
    // One login and two lists. The cookie's path covers the whole server, so a client that kept
    // cookies would show it on the last two.
    QCOMPARE(sent.size(), std::size_t{3});
    for (const tamsik::test::RecordedRequest& request : sent) {
        QVERIFY2(!request.hasHeader("Cookie"), request.header("Cookie").c_str());
    }
}

// The rows cover a redirected read and a redirected login, each to another host and to another
// port of the same host. Only the host decides whether the redirect is followed.
void GoogleReaderFaultsTest::credentialsGoOnlyToTheApisHost_data() {
    QTest::addColumn<QString>("redirected");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("followed");
    QTest::newRow("a read to another host")
        << "reader/api/0/subscription/list" << 302 << "127.0.0.2" << false;
    // 307 keeps the method and the body: the password would go along.
    QTest::newRow("the login to another host") << "accounts/ClientLogin" << 307 << "127.0.0.2" << false;
    QTest::newRow("a read to another port of the host")
        << "reader/api/0/subscription/list" << 301 << "127.0.0.1" << true;
    QTest::newRow("the login to another port of the host")
        << "accounts/ClientLogin" << 307 << "127.0.0.1" << true;
}

void GoogleReaderFaultsTest::credentialsGoOnlyToTheApisHost() {
    QFETCH(QString, redirected);
    QFETCH(int, status);
    QFETCH(QString, target);
    QFETCH(bool, followed);
    ScriptedApi api;
    // On the target's address: another host, or another port of the API's host.
    ScriptedApi destination(target.toStdString());
    QVERIFY(destination.server().isListening());
    api.answer("reader/api/0/subscription/list", "{\"subscriptions\":[]}");
    destination.answer("reader/api/0/subscription/list", "{\"subscriptions\":[]}");
    const std::string location = destination.server().url("/api/" + redirected.toStdString()).toStdString();
    // Takes the place of the handler the path had in `api`, so the first server only redirects
    // there.
    api.server().handle("/api/" + redirected.toStdString(),
                        [status, location](const httplib::Request&, httplib::Response& response) {
                            response.status = status;
                            response.set_header("Location", location);
                        });
    GoogleReaderClient client(AccountAt(api.root()));
    // This one call needs both a login and a read, so it meets the redirect whichever of the two
    // the row moves.
    const auto listed = Await<std::vector<Subscription>>([&](auto reply) { client.subscriptions(reply); });
    if (followed) {
        // Both servers number their logins from 1, so a login given by one is accepted by the
        // other and the call can be completed across the two.
        QVERIFY_SUCCEEDED(listed);
        const std::vector<tamsik::test::RecordedRequest> arrived =
            destination.server().requestsTo("/api/" + redirected.toStdString());
        QCOMPARE(arrived.size(), std::size_t{1});
        if (redirected == QLatin1String("accounts/ClientLogin")) {
            // A 307 must be repeated as a POST with its form, or the second server would find no
            // credentials in it.
            QCOMPARE(arrived[0].method, std::string("POST"));
            QVERIFY(arrived[0].body.find("Passwd=") != std::string::npos);
        } else {
            // The header has to be carried over to the new address; without it the second server
            // would refuse the read.
            QCOMPARE(arrived[0].header("Authorization"), std::string("GoogleLogin auth=login1"));
        }
        return;
    }
    QVERIFY2(listed.failedWith(SyncFailure::Kind::RedirectRefused), qPrintable(listed.description()));
    QCOMPARE(listed.description(),
             QStringLiteral("Synchronisation impossible : le serveur 127.0.0.1 renvoie vers "
                            "%1, à qui l'identifiant et le mot de passe ne sont pas confiés.")
                 .arg(target));
    // Nothing at all may reach the other host, not even a request stripped of its credentials.
    QVERIFY(destination.server().requests().empty());
}

// Destroys the client while a request is pending and checks that its callback is never called.
void GoogleReaderFaultsTest::noReplyComesOnceTheClientIsGone() {
    FaultServer silent(FaultServer::Silent());
    QVERIFY(silent.isListening());
    QSignalSpy closed(&silent, &FaultServer::clientClosed);
    auto client = std::make_unique<GoogleReaderClient>(AccountAt(QUrl(silent.url(QStringLiteral("/api")))));
    bool replied = false;
    client->subscriptions([&](const auto&) { replied = true; });
    // Waits until the server has the request, so that something is really under way when the
    // client is destroyed.
    QTRY_COMPARE(silent.requestCount(), 1);
    client.reset();
    // Waits for the server to see the connection close. This also runs the event loop, which gives
    // a late reply the chance to show itself.
    QVERIFY(closed.wait());
    QVERIFY(!replied);
}

// Needs the openssl command, with which it makes a certificate that signs itself and that no
// authority vouches for.
void GoogleReaderFaultsTest::anUntrustedCertificateFails() {
    QTemporaryDir directory;
    QVERIFY(directory.isValid());
    const QString keyFile = directory.filePath(QStringLiteral("key.pem"));
    const QString certificateFile = directory.filePath(QStringLiteral("cert.pem"));
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                   "-keyout", keyFile, "-out", certificateFile, "-days", "1", "-subj", "/CN=Inconnu",
                   "-addext", "subjectAltName=IP:127.0.0.1"});
    QVERIFY2(openssl.waitForFinished(30'000) && openssl.exitStatus() == QProcess::NormalExit &&
                 openssl.exitCode() == 0,
             qPrintable(QString::fromLocal8Bit(openssl.readAllStandardError())));
    const QList<QSslCertificate> certificates = QSslCertificate::fromPath(certificateFile);
    QCOMPARE(certificates.size(), 1);
    // The algorithm must be the one the key was made with; otherwise the key comes out null.
    const QSslKey key(ReadFile(keyFile), QSsl::Ec, QSsl::Pem);
    QVERIFY(!key.isNull());

    // Behind the certificate waits a well-formed login answer, so a client that ignored the
    // certificate would not end with this failure.
    FaultServer stranger(FaultServer::Answer("HTTP/1.1 200 OK\r\nContent-Length: 7\r\n\r\nAuth=x\n"),
                         certificates.first(), key);
    QVERIFY(stranger.isListening());
    GoogleReaderClient client(AccountAt(QUrl(stranger.url(QStringLiteral("/api/greader.php")))));
    const auto tested = Await<SyncDone>([&](auto reply) { client.testConnection(reply); });
    QVERIFY2(tested.failedWith(SyncFailure::Kind::SecureConnectionFailed), qPrintable(tested.description()));
    // The reason in brackets is Qt's own text for the error, built here the same way, so the test
    // does not fix its wording.
    QCOMPARE(tested.description(),
             QStringLiteral(
                 "Synchronisation impossible : la connexion chiffrée avec le serveur 127.0.0.1 a échoué "
                 "(%1).")
                 .arg(QSslError(QSslError::SelfSignedCertificate, certificates.first()).errorString()));
}

// Checks that variants of the usual JSON are understood: numbers in place of strings, both forms
// of an item id, and a state written with a user's number.
void GoogleReaderFaultsTest::theFormsOtherServersWriteAreReadToo() {
    ScriptedApi api;
    // Ids and the continuation as JSON numbers; the states with the user's number.
    api.answer("reader/api/0/stream/items/ids",
               "{\"itemRefs\":[{\"id\":12},{\"id\":\"-1\"}],\"continuation\":34}");
    api.answer("reader/api/0/stream/contents/user/-/state/com.google/reading-list",
               "{\"items\":[{\"id\":\"tag:google.com,2005:reader/item/000000000000000c\",\"title\":\"Douze\","
               "\"content\":{\"content\":\"<p>Texte</p>\"},\"summary\":{\"content\":\"Résumé\"},"
               "\"categories\":[\"user/1005921515/state/com.google/read\"],\"published\":1772532000}]}");
    GoogleReaderClient client(AccountAt(api.root()));
    const auto ids = Await<ItemIdsPage>([&](auto reply) { client.itemIds(StreamQuery{}, reply); });
    QVERIFY_SUCCEEDED(ids);
    // The text "-1" is a signed 64-bit number, and the same bits read without a sign are 2^64 - 1,
    // the value expected here.
    QCOMPARE(ids.value().ids, (std::vector<ItemId>{ItemId{12}, ItemId{18446744073709551615ULL}}));
    // The continuation came as the number 34 and is kept as text, ready to be sent back.
    QCOMPARE(ids.value().continuation, std::string("34"));
    const auto contents = Await<ItemsPage>([&](auto reply) { client.streamContents(StreamQuery{}, reply); });
    QVERIFY_SUCCEEDED(contents);
    QCOMPARE(contents.value().items.size(), std::size_t{1});
    const Item& item = contents.value().items[0];
    // The long form of the id ends in sixteen hexadecimal digits: 000000000000000c is 12.
    QCOMPARE(item.id, ItemId{12});
    // The item has both a content and a summary, and the content wins.
    QCOMPARE(item.html, std::string("<p>Texte</p>"));
    // The read state counts although it is written with a user number where other answers have
    // "-".
    QVERIFY(item.isRead());
    QCOMPARE(item.published, 1772532000);
    // The body gives no continuation, which reads as an empty one and means there is no further
    // page.
    QCOMPARE(contents.value().continuation, std::string());
}

QTEST_GUILESS_MAIN(GoogleReaderFaultsTest)
#include "GoogleReaderFaultsTest.moc"
