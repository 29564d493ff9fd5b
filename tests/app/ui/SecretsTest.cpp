/*
 * Runs the program with two known passwords, one for a protected feed and one for mail, then looks
 * for both in what the run left behind. One test method runs once per data row, against a loopback
 * feed server and a local mail sink: it writes the settings, subscribes with a login, updates,
 * opens the item and mails it. Settings and environment must be in place before the Application is
 * built, and output capture must end before its file is read. The search comes last, after checks
 * that the passwords were really used.
 */
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <unistd.h>

#include "app/core/ParamsFile.h"
#include "app/ui/Application.h"
#include "app/ui/CommandBars.h"
#include "app/ui/frmPrinc.h"
#include "reading/ui/frmSendMail.h"
#include "subscriptions/core/SubscriptionPassword.h"
#include "subscriptions/ui/SubscriptionTree.h"
#include "subscriptions/ui/SubscriptionUpdater.h"
#include "subscriptions/ui/frmAuthentification.h"
#include "support/core/InstallationSettings.h"
#include "support/core/clsDES.h"
#include "support/ui/DialogAnswerer.h"
#include "support/ui/FileContents.h"
#include "support/ui/LoopbackHttpServer.h"
#include "support/ui/MessageBoxAnswerer.h"
#include "support/ui/SmtpSink.h"

using tamsik::Application;
using tamsik::test::DialogAnswerer;
using tamsik::test::LoopbackHttpServer;
using tamsik::test::MessageBoxAnswerer;
using tamsik::test::ReadFile;
using tamsik::test::SmtpSink;

namespace {

constexpr int kBound = 20000; // ms: generous, for a loaded machine

// Passwords no other text of the run can hold by chance.
const QByteArray kFeedUser = "lecteur";
const QByteArray kFeedPassword = "Canari7Q2xZpLmFlux";
const QByteArray kMailUser = "lea";
const QByteArray kMailPassword = "Caotcs9SrO9sLjSdcw";

// It has one item, and UpdateAndRead waits for a list of exactly one row.
const char* const kFeed =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rss version=\"2.0\"><channel>"
    "<title>Flux prive</title><link>http://example.org/</link><description>D</description>"
    "<item><title>Secret-a</title><link>http://example.org/a</link>"
    "<description>Le texte</description></item></channel></rss>\n";

// The forms in which a password could leak: its bytes, UTF-16 either way round, and its Base64
// wherever it starts in a longer text (a Basic "user:password" header, an AUTH PLAIN line): for
// each of the three offsets, the Base64 characters that depend on the password's bytes alone.
QList<QByteArray> LeakForms(const QByteArray& secret) {
    // An empty secret gives empty forms here, which Leak skips because every text contains the
    // empty string.
    QList<QByteArray> forms{secret};
    QByteArray littleEndian;
    QByteArray bigEndian;
    for (const char byte : secret) {
        littleEndian += byte;
        littleEndian += '\0';
        bigEndian += '\0';
        bigEndian += byte;
    }
    forms << littleEndian << bigEndian;
    // Base64 turns 3 bytes into 4 characters, so the result depends on where the secret starts
    // modulo 3. After "lecteur:", 8 bytes long, the feed password starts at offset 2.
    for (int offset = 0; offset < 3; ++offset) {
        const QByteArray shifted = QByteArray(offset, 'x') + secret;
        const qsizetype wholeGroups = shifted.size() / 3;
        // The first group is dropped because it may mix in the filler, and a last partial group
        // because it would mix in whatever follows. With 18 bytes at offset 1, shifted has 19
        // bytes and 6 whole groups, so characters 4 to 23 are kept, which encode bytes 2 to 16 of
        // the secret.
        forms << shifted.toBase64().mid(4, 4 * (wholeGroups - 1));
    }
    return forms;
}

// The first leak of `secret` in `bytes`, described; empty when there is none.
QString Leak(const QByteArray& bytes, const QByteArray& secret, const QString& where) {
    for (const QByteArray& form : LeakForms(secret)) {
        if (!form.isEmpty() && bytes.contains(form)) {
            // Hexadecimal keeps the zero bytes of the UTF-16 forms readable in the failure text.
            return where + QStringLiteral(" holds ") + QString::fromLatin1(form.toHex());
        }
    }
    return {};
}

// Everything the run writes to its standard output and error, the child processes of the
// browser included, goes into a file while the object lives.
class OutputCapture {
public:
    // Redirection is done on the descriptors, not on the C streams, so that child processes
    // started later inherit it. Flushing first sends text already buffered to the old destination.
    explicit OutputCapture(const QString& path) {
        std::fflush(stdout);
        std::fflush(stderr);
        m_file = std::fopen(path.toLocal8Bit().constData(), "wb");
        // Copies of the original descriptors, from which the destructor restores them.
        m_stdout = ::dup(STDOUT_FILENO);
        m_stderr = ::dup(STDERR_FILENO);
        // Both descriptors come from one open file and share its write position, so output and
        // errors do not overwrite each other. If the file could not be opened, the output stays
        // where it was, but messages are still recorded.
        if (m_file != nullptr) {
            ::dup2(::fileno(m_file), STDOUT_FILENO);
            ::dup2(::fileno(m_file), STDERR_FILENO);
        }
        // The messages are static and would otherwise carry over from the previous data row.
        s_messages.clear();
        s_previous = qInstallMessageHandler(&OutputCapture::Record);
    }
    ~OutputCapture() {
        // The streams are flushed while they still point at the file, then the descriptors are put
        // back. In the reverse order, the last buffered text would miss the capture.
        qInstallMessageHandler(s_previous);
        std::fflush(stdout);
        std::fflush(stderr);
        ::dup2(m_stdout, STDOUT_FILENO);
        ::dup2(m_stderr, STDERR_FILENO);
        ::close(m_stdout);
        ::close(m_stderr);
        if (m_file != nullptr) {
            std::fclose(m_file);
        }
    }
    // A copy would restore and close the same descriptors a second time.
    OutputCapture(const OutputCapture&) = delete;
    OutputCapture& operator=(const OutputCapture&) = delete;

    // Still readable after the capture has ended, until the next one is built.
    static QByteArray messages() { return s_messages; }

private:
    // Kept, and passed on to the test's own logger, whose output is captured too.
    static void Record(QtMsgType type, const QMessageLogContext& context, const QString& message) {
        s_messages += message.toUtf8() + '\n';
        if (s_previous != nullptr) {
            s_previous(type, context, message);
        }
    }

    std::FILE* m_file = nullptr;
    int m_stdout = -1;
    int m_stderr = -1;
    // Static because Qt takes a plain function as handler, with no object. Only one capture may
    // live at a time: a second would save Record as its own predecessor, and Record would then
    // call itself without end.
    static inline QtMessageHandler s_previous = nullptr;
    static inline QByteArray s_messages;
};

// Null when no subscription has this key.
QTreeWidgetItem* Node(Application& application, const char* key) {
    return application.subscriptionTree()->dicNodes().Get(key).value_or(nullptr);
}

} // namespace

// The password of a protected subscription and the mail password are enciphered in the files
// and reach nothing else: no output, no message, no page, no mail, no other file.
class SecretsTest : public QObject {
    Q_OBJECT

private slots:
    void thePasswordsOfARunAreFoundEncipheredOnlyWhereTheyAreStored_data() {
        // The password the mail sink accepts. The program sends kMailPassword in both rows, so any
        // other value here makes the login fail.
        QTest::addColumn<QByteArray>("loginAccepted");
        QTest::addColumn<bool>("mailSent");
        QTest::newRow("the mail server accepts the login") << kMailPassword << true;
        // Its refusal is explained to the user, in a message box.
        QTest::newRow("the mail server refuses the login") << QByteArray("autre-mot-de-passe") << false;
    }

    void thePasswordsOfARunAreFoundEncipheredOnlyWhereTheyAreStored() {
        QFETCH(QByteArray, loginAccepted);
        QFETCH(bool, mailSent);
        // All three directories are created before TMPDIR changes, so none of them lies inside the
        // temporary directory searched later.
        QTemporaryDir home;
        QTemporaryDir temporary;
        QTemporaryDir captured;
        QVERIFY(home.isValid() && temporary.isValid() && captured.isValid());
        qputenv("TAMSIK_HOME", QFile::encodeName(home.path()));
        const QByteArray previousTemporary = qgetenv("TMPDIR");
        // Temporary files of the program then land in a directory the final search walks.
        qputenv("TMPDIR", QFile::encodeName(temporary.path()));

        LoopbackHttpServer server;
        QVERIFY(server.isListening());
        server.handle("/prive.xml", LoopbackHttpServer::BasicProtected(kFeedUser.toStdString(),
                                                                       kFeedPassword.toStdString(), kFeed));
        SmtpSink sink(
            {QStringLiteral("--login"), QString::fromLatin1(kMailUser), QString::fromLatin1(loginAccepted)});
        QVERIFY(sink.port() > 0);
        // The sink picks its port, so the settings can be written only once it runs, and they must
        // be there before Main.
        WriteMailSettings(home.path(), sink.port());

        QStringList boxes;
        QString page;
        {
            // Declared first and so destroyed last: what the application prints while shutting
            // down is captured too. The end of the block also closes the file before it is read.
            const OutputCapture capture(QDir(captured.path()).filePath(QStringLiteral("output.txt")));
            MessageBoxAnswerer answerer(QMessageBox::Ok);
            Application application(QCoreApplication::applicationDirPath());
            QVERIFY(application.Main());
            SubscribeWithLogin(application, server.url("/prive.xml"));
            UpdateAndRead(application);
            SendTheItem(application, answerer, mailSent);
            // Must come before the window closes, since it asks the live browser page for its
            // markup.
            PageShown(application, page);
            QVERIFY(application.mainWindow()->close());
            for (const auto& box : answerer.seen()) {
                boxes << box.title + '\n' + box.text;
            }
        }
        qputenv("TMPDIR", previousTemporary);

        // The secrets went where they had to, so the search below looks at a run that used them.
        QVERIFY(server.requestsTo("/prive.xml").back().hasHeader("Authorization"));
        QCOMPARE(QDir(sink.directory()).exists(QStringLiteral("1.eml")), mailSent);
        QCOMPARE(boxes.size(), mailSent ? 0 : 1);
        // 535 is the SMTP reply for a failed login. The list is read only in the refusing row,
        // where the line above has found exactly one box.
        QVERIFY(mailSent || boxes.first().contains(QStringLiteral("535")));
        QCOMPARE(StoredFeedPassword(home.path()), kFeedPassword.toStdString());
        const std::optional<tamsik::Settings> settings =
            tamsik::LoadParams(QDir(home.path()).filePath("params.xml").toStdString(), "unused.wav");
        QVERIFY(settings.has_value());
        // The loaded password is the clear one, while the walk below requires that params.xml
        // itself does not show it.
        QCOMPARE(settings->smtpPassword, kMailPassword.toStdString());

        QStringList leaks;
        // Leaks are gathered rather than stopping at the first, so one failure names each place,
        // at most once per password.
        const auto search = [&leaks](const QByteArray& bytes, const QString& where) {
            for (const QByteArray& secret : {kFeedPassword, kMailPassword}) {
                if (const QString leak = Leak(bytes, secret, where); !leak.isEmpty()) {
                    leaks << leak;
                }
            }
        };
        search(ReadFile(QDir(captured.path()).filePath(QStringLiteral("output.txt"))),
               QStringLiteral("the output"));
        search(OutputCapture::messages(), QStringLiteral("a logged message"));
        search(boxes.join('\n').toUtf8(), QStringLiteral("a message box"));
        search(page.toUtf8(), QStringLiteral("the page shown"));
        search(sink.output(), QStringLiteral("the mail server's output"));
        const QWebEngineProfile* browser = QWebEngineProfile::defaultProfile();
        // The home directory is included, so feeds.xml and params.xml are searched as well: the
        // passwords they store must not appear there in any of the leak forms.
        for (const QString& directory : {home.path(), temporary.path(), sink.directory(),
                                         browser->persistentStoragePath(), browser->cachePath()}) {
            // Without the Hidden flag, files whose name starts with a dot would be passed over.
            QDirIterator walk(directory, QDir::Files | QDir::Hidden | QDir::System,
                              QDirIterator::Subdirectories);
            while (walk.hasNext()) {
                const QString path = walk.next();
                search(ReadFile(path), path);
            }
        }
        QVERIFY2(leaks.isEmpty(), qPrintable(leaks.join('\n')));
    }

private:
    // The settings as the program writes them, with a mail server that asks for a login.
    static void WriteMailSettings(const QString& home, int port) {
        const std::string path = QDir(home).filePath("params.xml").toStdString();
        QFile file(QString::fromStdString(path));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(tamsik::BuiltInParamsDocument("notify.wav")));
        // Closing writes out the buffered bytes, which LoadParams then reads through the path.
        file.close();
        std::optional<tamsik::Settings> settings = tamsik::LoadParams(path, "notify.wav");
        QVERIFY(settings.has_value());
        settings->readTime = 0;
        settings->smtpServer = "127.0.0.1";
        settings->smtpPort = port;
        settings->smtpUsername = kMailUser.toStdString();
        settings->smtpPassword = kMailPassword.toStdString();
        // Saving goes through the program's own writer, so the password is stored in the form the
        // program itself uses.
        QVERIFY(tamsik::SaveParams(path, *settings));
    }

    static void SubscribeWithLogin(Application& application, const QString& address) {
        // In place before the address is opened, because the login dialog appears during that
        // opening.
        DialogAnswerer<tamsik::frmAuthentification> login({[](tamsik::frmAuthentification& dialog) {
            QTest::keyClicks(dialog.txtUsername(), QString::fromLatin1(kFeedUser));
            QTest::keyClicks(dialog.txtPassword(), QString::fromLatin1(kFeedPassword));
            QTest::mouseClick(dialog.cmdOK(), Qt::LeftButton);
        }});
        application.mainWindow()->txtURL()->setText(address);
        application.dispatch().dispatch(QStringLiteral("txtURL_Enter"));
        QTRY_VERIFY_WITH_TIMEOUT(application.commandBars()->action("ajouter")->isEnabled(), kBound);
        QCOMPARE(login.openings(), 1);
        application.commandBars()->action("ajouter")->trigger();
        // The home directory is new in each row, so the first subscription gets the key 1, on
        // which the update and StoredFeedPassword rely.
        QVERIFY(Node(application, "1") != nullptr);
    }

    // An update deciphers the stored password; the item page is written and shown.
    static void UpdateAndRead(Application& application) {
        tamsik::SubscriptionUpdater* updater = application.subscriptionUpdater();
        // Connected before the update starts, so that its end cannot be missed.
        QSignalSpy ended(updater, &tamsik::SubscriptionUpdater::updateEnded);
        updater->UpdateFeed(Node(application, "1"));
        QVERIFY(ended.wait(kBound));

        QTreeWidget* tree = application.mainWindow()->tvwFavoris();
        QTreeWidgetItem* node = Node(application, "1");
        // The click below uses viewport coordinates, so the row has to be scrolled into view
        // first.
        tree->scrollToItem(node);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(node).center());
        QTreeWidget* list = application.mainWindow()->lvwItems();
        QTRY_COMPARE_WITH_TIMEOUT(list->topLevelItemCount(), 1, kBound);
        const QRect row = list->visualItemRect(list->topLevelItem(0));
        // Aims at the middle of the first column: if that is 200 pixels wide, the click lands at x
        // = 100, at the height of the row.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          QPoint(list->header()->sectionSize(0) / 2, row.center().y()));
        QCOMPARE(list->currentItem(), list->topLevelItem(0));
    }

    static void SendTheItem(Application& application, const MessageBoxAnswerer& answerer, bool sent) {
        // The answerer acts while the dialog is open, so it must exist before the dispatch that
        // opens the dialog.
        DialogAnswerer<tamsik::frmSendMail> mail({[&answerer, sent](tamsik::frmSendMail& dialog) {
            dialog.txtDestMail()->setText(QStringLiteral("ami@example.org"));
            QTest::mouseClick(dialog.cmdEnvoyer(), Qt::LeftButton);
            if (sent) {
                QTRY_COMPARE_WITH_TIMEOUT(dialog.lblEtat()->text(), QStringLiteral("Envoi réussi"), kBound);
                QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), kBound);
            } else {
                // The answerer counts boxes over the whole run, so reaching 1 here also requires
                // that no earlier step raised one.
                QTRY_COMPARE_WITH_TIMEOUT(answerer.seen().size(), 1, kBound);
                QTRY_VERIFY_WITH_TIMEOUT(dialog.cmdEnvoyer()->isEnabled(), kBound);
            }
        }});
        application.dispatch().dispatch(QStringLiteral("send_mail"));
        QCOMPARE(mail.openings(), 1);
    }

    // The markup of the page in the browser pane, and its address.
    static void PageShown(Application& application, QString& markup) {
        // The markup is handed back through a parameter because the QTRY macros contain a bare
        // return, which needs a void function.
        QWebEnginePage* shown = application.mainWindow()->WebBrowser1()->page();
        // Shared with the callback, which may come after a failed wait.
        const auto answer = std::make_shared<std::optional<QString>>();
        shown->toHtml([answer](const QString& html) { *answer = html; });
        // The optional tells an empty page from an answer that has not come yet.
        QTRY_VERIFY_WITH_TIMEOUT(answer->has_value(), kBound);
        // The address is added so that a password carried in it would be found too.
        markup = **answer + '\n' + shown->url().toString();
    }

    static std::string StoredFeedPassword(const QString& home) {
        const QByteArray feeds = ReadFile(QDir(home).filePath("feeds.xml"));
        // sizeof counts the closing zero byte, hence the minus 1: the marker has 10 characters, so
        // one found at 40 puts the value at 50. The first match is the right one, as the run makes
        // a single subscription.
        const qsizetype start = feeds.indexOf("password=\"") + qsizetype(sizeof("password=\"") - 1);
        const QByteArray stored = feeds.mid(start, feeds.indexOf('"', start) - start);
        tamsik::clsDES cipher;
        // Deciphering takes the installation's key prefix and the subscription's key, so the "1"
        // must match the subscription made by SubscribeWithLogin.
        return tamsik::DecipherPassword(cipher, tamsik::InstallationSettings{}.passwordKeyPrefix, "1",
                                        stored.toStdString());
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// here, after the class.
QTEST_MAIN(SecretsTest)
#include "SecretsTest.moc"
