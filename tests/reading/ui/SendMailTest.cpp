/*
 * Sends mail from the dialog to a local SMTP server and checks both ends: what the dialog and its
 * message boxes show, and what the server received. Most tests build settings with MailSettings(),
 * pass them to Open(), which installs the message box answerer before creating the dialog, and
 * then press the send button. The send runs on while the event loop turns, so results are awaited
 * with the QTRY macros, up to kBound. The last test starts from the main window's command and
 * looks at the text the dialog opens with.
 */
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include "app/core/Settings.h"
#include "reading/ui/ItemList.h"
#include "reading/ui/frmSendMail.h"
#include "subscriptions/core/FeedDocument.h"
#include "support/ui/CommandDispatch.h"
#include "support/ui/DialogAnswerer.h"
#include "support/ui/FilePaths.h"
#include "support/ui/MainWindowFixture.h"
#include "support/ui/MessageBoxAnswerer.h"
#include "support/ui/SmtpSink.h"

using tamsik::CommandDispatch;
using tamsik::frmSendMail;
using tamsik::Settings;
using tamsik::SmtpSecurity;
using tamsik::ToPath;
using tamsik::test::DialogAnswerer;
using tamsik::test::MainWindowFixture;
using tamsik::test::MessageBoxAnswerer;
using tamsik::test::SeenMessageBox;
using tamsik::test::SmtpSink;

namespace {

constexpr int kBound = 20000; // ms: generous, for a loaded machine

// A port on 127.0.0.1 where nothing listens.
int ClosedPort() {
    QTcpServer probe;
    // Without a port argument the system picks a free one. It has to be read before close(),
    // because a server that is not listening reports port 0.
    probe.listen(QHostAddress::LocalHost);
    const int port = probe.serverPort();
    probe.close();
    return port;
}

// Everything not set here keeps its default; tests that need a login or encryption add it to the
// returned copy. The accent in the sender's name puts non-ASCII text into the From header.
Settings MailSettings(int port) {
    Settings settings;
    settings.smtpServer = "127.0.0.1";
    settings.smtpPort = port;
    settings.fromMail = "moi@example.org";
    settings.fromName = "Zoé Tamsik";
    return settings;
}

// A missing header gives an empty string, the same as an empty one, so a test for presence checks
// that the result is not empty.
QString Header(const QJsonObject& message, const char* name) {
    return message.value("headers").toObject().value(QLatin1String(name)).toString();
}

// The second item exercises the conversion to plain text: its title holds an XML entity, and its
// description holds escaped HTML whose tags must vanish, leaving "Le café monte."
constexpr const char* kFeed = R"(<?xml version="1.0" encoding="UTF-8"?>
<rss version="2.0"><channel><title>Le Café</title><link>http://cafe.example/</link><description>N</description>
<item><title>Premier</title><link>http://cafe.example/1</link><description>Un</description></item>
<item><title>Prix &amp; café</title><link>http://cafe.example/prix.html</link>
<description>&lt;p&gt;Le &lt;em&gt;café&lt;/em&gt; monte.&lt;/p&gt;</description>
<author>Ana</author><pubDate>Sat, 07 Sep 2002 10:00:00 GMT</pubDate></item>
</channel></rss>
)";

} // namespace

class SendMailTest : public QObject {
    Q_OBJECT

private slots:
    // The mail text shows the item's date in local time. With UTC fixed, 10:00:00 GMT in the feed
    // stays 10:00:00 on every machine; tzset() makes the C library read the changed variable.
    void initTestCase() {
        qputenv("TZ", "UTC");
        ::tzset();
    }

    // The dialog goes first, because its destruction waits for a running send. The answerer is
    // still there for a message box that appears until then.
    void cleanup() {
        m_dialog.reset();
        m_boxes.reset();
    }

    void aSentMessageArrivesWithItsHeadersAndTextAccentsIntactAndTheDialogClosesItself() {
        SmtpSink sink;
        QVERIFY(sink.port() > 0);
        Open(MailSettings(sink.port()));
        // Covers accents, an empty line and a line starting with a dot, which SMTP requires the
        // client to double and the server to restore.
        m_dialog->setMessageText(QStringLiteral("Café crème\r\n.point en tête\r\n\r\nFin"));
        m_dialog->txtDestName()->setText(QStringLiteral("Léa Martin"));
        m_dialog->txtDestMail()->setText(QStringLiteral("lea@example.org"));
        m_dialog->txtSujet()->setText(QStringLiteral("Été à Paris"));

        QTest::mouseClick(m_dialog->cmdEnvoyer(), Qt::LeftButton);
        // Checked straight after the click, before the event loop runs again: the button is
        // already disabled, so a second click cannot start another send.
        QVERIFY(!m_dialog->cmdEnvoyer()->isEnabled());
        QCOMPARE(m_dialog->lblEtat()->text(), QStringLiteral("Connexion au serveur"));

        QTRY_COMPARE_WITH_TIMEOUT(m_dialog->lblEtat()->text(), QStringLiteral("Envoi réussi"), kBound);
        QVERIFY(!m_dialog->cmdAnnuler()->isEnabled());
        // Escape and reject() are the two ways out tried here, and neither may close the dialog
        // while it shows the success.
        QTest::keyClick(m_dialog.get(), Qt::Key_Escape);
        m_dialog->reject();
        QVERIFY2(m_dialog->isVisible(), "the dialog cannot be closed in the second after the success");
        QTRY_VERIFY_WITH_TIMEOUT(!m_dialog->isVisible(), kBound);
        // The earlier reject() must have left no trace: the dialog ends as accepted.
        QCOMPARE(m_dialog->result(), int(QDialog::Accepted));
        QVERIFY(m_boxes->seen().isEmpty());

        const QList<QJsonObject> messages = sink.messages();
        QCOMPARE(messages.size(), 1);
        const QJsonObject& message = messages.first();
        QCOMPARE(message.value("mail_from").toString(), QStringLiteral("moi@example.org"));
        // The envelope carries the bare address, while the To header below adds the display name.
        QCOMPARE(message.value("rcpt_tos").toArray(), QJsonArray({QStringLiteral("lea@example.org")}));
        QCOMPARE(Header(message, "From"), QStringLiteral("Zoé Tamsik <moi@example.org>"));
        QCOMPARE(Header(message, "To"), QStringLiteral("Léa Martin <lea@example.org>"));
        QCOMPARE(Header(message, "Subject"), QStringLiteral("Été à Paris"));
        QCOMPARE(Header(message, "MIME-Version"), QStringLiteral("1.0"));
        // The identifier and the date differ from one send to the next, so only the domain and the
        // presence are checked.
        QVERIFY(Header(message, "Message-ID").endsWith(QStringLiteral("@example.org>")));
        QVERIFY(!Header(message, "Date").isEmpty());
        QString text = message.value("text").toString();
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        // The text entered ended in "Fin" without a line break; the message that arrives ends with
        // one.
        QCOMPARE(text, QStringLiteral("Café crème\n.point en tête\n\nFin\n"));
        // Searched in the raw message with a line break on both sides, so the whole header line
        // has to match and not just a part of it.
        QVERIFY(sink.raw(1).contains("\r\nContent-Type: text/plain; charset=UTF-8\r\n"));
    }

    void aLoginIsGivenWhenTheSettingsNameAUser() {
        // The sink demands this login, and both name and password contain an accent, so they must
        // reach the server in the encoding it expects.
        SmtpSink sink({QStringLiteral("--login"), QStringLiteral("léa"), QStringLiteral("s3cret-é")});
        Settings settings = MailSettings(sink.port());
        settings.smtpUsername = "léa";
        settings.smtpPassword = "s3cret-é";
        Open(settings);
        Send(QStringLiteral("lea@example.org"));
        // The arrival of the message is the proof, since a sink started with --login turns down a
        // client that does not identify itself.
        QTRY_COMPARE_WITH_TIMEOUT(sink.messages().size(), 1, kBound);
        QVERIFY(m_boxes->seen().isEmpty());
    }

    // Each row pairs a server behaviour with the dialog's settings. A false sinkRuns means that no
    // server is started, and the security mode travels as an int that the test casts back to
    // SmtpSecurity.
    void aFailedSendShowsTheExplanationAndLetsTheUserRetry_data() {
        QTest::addColumn<QStringList>("sinkOptions");
        QTest::addColumn<bool>("sinkRuns");
        QTest::addColumn<int>("security");
        QTest::addColumn<QString>("username");
        QTest::addColumn<QStringList>("explained");

        // `explained`: the lines of the explanation, or a part of one ("{port}" for the closed port).
        QTest::newRow("refused recipient")
            << QStringList{"--refuse", "lea@example.org"} << true << int(SmtpSecurity::none) << QString()
            << QStringList{"Le serveur SMTP 127.0.0.1 a refusé l'adresse du destinataire",
                           "Réponse du serveur : 550 5.1.1 Destinataire inconnu sur ce serveur"};
        QTest::newRow("unreachable server")
            << QStringList() << false << int(SmtpSecurity::none) << QString()
            << QStringList{"La connexion au serveur SMTP 127.0.0.1 sur le port {port} a échoué"};
        QTest::newRow("STARTTLS required, the server offers none")
            << QStringList() << true << int(SmtpSecurity::startTls) << QString()
            << QStringList{"Le serveur SMTP 127.0.0.1 ne propose pas de connexion chiffrée (STARTTLS)"};
        // The test always sets its own fixed password, which differs from "right", so the server
        // answers the login with 535.
        QTest::newRow("login refused")
            << QStringList{"--login", "lea", "right"} << true << int(SmtpSecurity::none)
            << QStringLiteral("lea")
            << QStringList{"Le serveur SMTP 127.0.0.1 a refusé le nom d'utilisateur ou le mot de passe",
                           "Réponse du serveur : 535"};
        // Without a user name no login is attempted, even though a password is set, and the
        // server's refusal comes as 530 instead of 535.
        QTest::newRow("login required, no user name set")
            << QStringList{"--login", "lea", "right"} << true << int(SmtpSecurity::none) << QString()
            << QStringList{"Le serveur SMTP 127.0.0.1 demande une identification (nom d'utilisateur et mot "
                           "de passe)",
                           "Réponse du serveur : 530"};
        // The TLS handshake meets a plain-text greeting. "SSL routines" is part of OpenSSL's own
        // error text, so this row depends on that library's wording.
        QTest::newRow("SSL, the server speaks plain SMTP")
            << QStringList() << true << int(SmtpSecurity::ssl) << QString()
            << QStringList{"La connexion chiffrée avec le serveur SMTP 127.0.0.1 a échoué : ",
                           "SSL routines"};
    }

    void aFailedSendShowsTheExplanationAndLetsTheUserRetry() {
        QFETCH(QStringList, sinkOptions);
        QFETCH(bool, sinkRuns);
        QFETCH(int, security);
        QFETCH(QString, username);
        QFETCH(QStringList, explained);
        // A distinctive value, so that the search for it in the error text further down cannot
        // match by chance.
        const QString password = QStringLiteral("mot-de-passe-faux-4521");

        // Stays empty in the row without a server; the checks on received messages are then left
        // out.
        std::optional<SmtpSink> sink;
        if (sinkRuns) {
            sink.emplace(sinkOptions);
            QVERIFY(sink->port() > 0);
        }
        const int port = sinkRuns ? sink->port() : ClosedPort();
        Settings settings = MailSettings(port);
        settings.smtpSecurity = static_cast<SmtpSecurity>(security);
        settings.smtpUsername = username.toStdString();
        settings.smtpPassword = password.toStdString();
        Open(settings);
        m_dialog->setMessageText(QStringLiteral("Texte à garder"));
        m_dialog->txtDestName()->setText(QStringLiteral("Léa"));
        m_dialog->txtSujet()->setText(QStringLiteral("Sujet à garder"));
        Send(QStringLiteral("lea@example.org"));

        QTRY_COMPARE_WITH_TIMEOUT(m_boxes->seen().size(), 1, kBound);
        // Copied out of the recorded list, so the checks below do not depend on a temporary.
        const SeenMessageBox box = m_boxes->seen().first();
        QCOMPARE(box.title, QStringLiteral("Erreur"));
        QCOMPARE(box.icon, QMessageBox::Critical);
        QVERIFY2(box.text.startsWith(QStringLiteral("Une erreur est survenue pendant l'envoi du mail :\n\n")),
                 qPrintable(box.text));
        // The port is known only at run time, so it is filled in here: with port 40123 the text
        // looked for ends in "sur le port 40123 a échoué". The replacement works on a copy because
        // replace() changes its string in place.
        for (const QString& part : explained) {
            QVERIFY2(
                box.text.contains(QString(part).replace(QStringLiteral("{port}"), QString::number(port))),
                qPrintable(box.text));
        }
        // The explanation may quote the server's answer but must not reveal the password.
        QVERIFY(!box.text.contains(password));

        // The button becomes usable again once the failure has been dealt with. The fields checked
        // below must keep their contents, so that a retry needs no retyping.
        QTRY_VERIFY_WITH_TIMEOUT(m_dialog->cmdEnvoyer()->isEnabled(), kBound);
        QCOMPARE(m_dialog->lblEtat()->text(), QString());
        QVERIFY(m_dialog->isVisible());
        QCOMPARE(m_dialog->txtDestMail()->text(), QStringLiteral("lea@example.org"));
        QCOMPARE(m_dialog->txtDestName()->text(), QStringLiteral("Léa"));
        QCOMPARE(m_dialog->txtSujet()->text(), QStringLiteral("Sujet à garder"));
        QCOMPARE(m_dialog->txtContent()->toPlainText(), QStringLiteral("Texte à garder"));
        if (sink) {
            QVERIFY(sink->messages().isEmpty());
        }
    }

    void aMissingRecipientIsAskedForAndNothingIsSent_data() {
        QTest::addColumn<QString>("recipient");
        QTest::newRow("empty") << QString();
        // Spaces count as no address at all, so testing the field for emptiness alone would not be
        // enough.
        QTest::newRow("blanks only") << QStringLiteral("   ");
    }

    void aMissingRecipientIsAskedForAndNothingIsSent() {
        QFETCH(QString, recipient);
        // Nothing listens on this port, so if a send were tried after all, the box would be titled
        // "Erreur" instead of "Attention".
        Open(MailSettings(ClosedPort()));
        Send(recipient);
        QTRY_COMPARE_WITH_TIMEOUT(m_boxes->seen().size(), 1, kBound);
        const SeenMessageBox box = m_boxes->seen().first();
        QCOMPARE(box.title, QStringLiteral("Attention"));
        QCOMPARE(box.icon, QMessageBox::Warning);
        QCOMPARE(box.text, QStringLiteral("Veuillez spécifier l'email du destinataire"));
        QVERIFY(m_dialog->cmdEnvoyer()->isEnabled());
        QCOMPARE(m_dialog->lblEtat()->text(), QString());
    }

    void theDialogStaysResponsiveWhileTheServerIsSilentAndAnnulerEndsTheSend() {
        // A server that takes the connection and never answers: the send waits on it.
        QTcpServer silent;
        // Listening is enough for the system to complete a client's connection. No greeting
        // follows, so the send cannot get past its first step.
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        Open(MailSettings(silent.serverPort()));
        Send(QStringLiteral("lea@example.org"));
        // The connection is accepted by this thread's event loop, the one the dialog runs on.
        QTRY_VERIFY_WITH_TIMEOUT(silent.hasPendingConnections(), kBound);
        // These keys are handled while the send is still waiting; a send that blocked the dialog's
        // thread would not let the test get this far in time.
        QTest::keyClicks(m_dialog->txtSujet(), QStringLiteral("tape pendant l'envoi"));
        QCOMPARE(m_dialog->txtSujet()->text(), QStringLiteral("tape pendant l'envoi"));
        QCOMPARE(m_dialog->lblEtat()->text(), QStringLiteral("Connexion au serveur"));

        // Cancelling hides the dialog at once, without waiting for the server, and gives the
        // rejected result.
        QTest::mouseClick(m_dialog->cmdAnnuler(), Qt::LeftButton);
        QVERIFY(!m_dialog->isVisible());
        QCOMPARE(m_dialog->result(), int(QDialog::Rejected));
        m_dialog.reset(); // waits for the cancelled send to end
        // Checked after the dialog is gone, so a message box raised by the cancelled send while it
        // was ending would be noticed too.
        QVERIFY(m_boxes->seen().isEmpty());
    }

    void sendMailOpensTheDialogWithTheCurrentItemsTextAndEmptyFields() {
        QTemporaryDir directory;
        MainWindowFixture main(ToPath(directory.path()), MailSettings(ClosedPort()));
        // The feed goes straight into the window's current feed, and FillItemList() then builds
        // the rows from it, so no subscription or network access is needed.
        QCOMPARE(main.feed.m_cCurrentFeed.loadBytes(kFeed), tamsik::FeedLoad::Loaded);
        main.panes.itemList->FillItemList();
        CommandDispatch& dispatch = main.dispatch;

        QStringList seen;
        // The fields are copied into a list while the dialog is open, because the dialog itself is
        // not available for the checks that follow.
        DialogAnswerer<frmSendMail> answerer({[&seen](frmSendMail& dialog) {
            seen << dialog.windowTitle() << dialog.txtContent()->toPlainText() << dialog.txtDestName()->text()
                 << dialog.txtDestMail()->text() << dialog.txtSujet()->text();
        }});
        // The dispatcher returns true here although no dialog opens, so the return value alone
        // does not tell whether one appeared.
        QVERIFY(dispatch.dispatch(QStringLiteral("send_mail")));
        QCOMPARE(answerer.openings(), 0); // no current item: nothing to mail

        QTreeWidget* lvw = main.window.lvwItems();
        // Index 1 is the second item, "Prix & café", the one with an author and a date.
        lvw->setCurrentItem(lvw->topLevelItem(1));
        QVERIFY(dispatch.dispatch(QStringLiteral("send_mail")));
        QCOMPARE(answerer.openings(), 1);
        // In order: window title, message text, recipient's name, address and subject. The last
        // three must be empty, so the item's title appears in the text but is not offered as the
        // subject.
        QCOMPARE(seen,
                 QStringList({QStringLiteral("Envoyer une news par mail"),
                              QStringLiteral("Prix & café\n\nLe café monte.\n\n"
                                             "Par Ana le 07/09/2002 10:00:00\n"
                                             "Pour l'article en entier : http://cafe.example/prix.html\n"),
                              QString(), QString(), QString()}));
    }

private:
    // The settings are copied into a member so that they live as long as the dialog built on them.
    // The answerer comes before the dialog, so it is in place for the first message box.
    void Open(const Settings& settings) {
        m_settings = settings;
        m_boxes = std::make_unique<MessageBoxAnswerer>(QMessageBox::Ok);
        m_dialog = std::make_unique<frmSendMail>(m_settings);
        m_dialog->show();
        // Simulated clicks and keys need a window that is really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));
    }

    // Returns right after the click, with the send at most begun; the caller has to wait for the
    // outcome.
    void Send(const QString& recipient) {
        m_dialog->txtDestMail()->setText(recipient);
        QTest::mouseClick(m_dialog->cmdEnvoyer(), Qt::LeftButton);
    }

    // Members are destroyed in reverse order, so the dialog goes before the answerer and the
    // settings, the same order that cleanup() keeps.
    Settings m_settings;
    std::unique_ptr<MessageBoxAnswerer> m_boxes;
    std::unique_ptr<frmSendMail> m_dialog;
};

QTEST_MAIN(SendMailTest)
#include "SendMailTest.moc"
