/*
 * Drives the account dialog through its widgets: tests fill the boxes, click a button, then read
 * back the boxes, the messages shown and the resulting account. Some build frmCompteSynchro
 * directly and show it without blocking; others call EditSyncAccount and hand a DialogAnswerer the
 * steps to play in the dialog it opens. An answerer has to exist before the click or call that
 * opens what it answers, because that click or call does not return until the box is closed. The
 * login tests share one FreshRSS server, started before the first test; the tests of unanswered
 * logins use loopback sockets of their own.
 */
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include "support/ui/DialogAnswerer.h"
#include "support/ui/FreshRssServer.h"
#include "support/ui/MessageBoxAnswerer.h"
#include "sync/core/SyncAccount.h"
#include "sync/ui/frmCompteSynchro.h"

using tamsik::EditSyncAccount;
using tamsik::frmCompteSynchro;
using tamsik::SyncAccount;
using tamsik::test::DialogAnswerer;
using tamsik::test::FreshRssServer;
using tamsik::test::MessageBoxAnswerer;

using OptionalAccount = std::optional<SyncAccount>;
// Test data columns carry their values by meta type, so the optional account needs one. The macro
// specialises a Qt template and has to stay at global scope, outside the namespace below.
Q_DECLARE_METATYPE(OptionalAccount)

namespace {

// Already in the form the dialog stores, https and no final slash, so OK on untouched boxes gives
// back an equal account and asks nothing. The 45 minutes differ from the 30 of a new account,
// which shows that the value came from here.
const SyncAccount kStored{"https://rss.example.org/api/greader.php", "léa", "mot de passe", 45};

const QString kRefusedAddress = QStringLiteral(
    "L'adresse du serveur n'est pas valide : indiquez une adresse http ou https avec le nom du serveur, "
    "par exemple https://rss.example.org/api/greader.php.");
// Expected from both OK and "Tester", which ask the same question about a clear-text address.
const QString kClearTextWarning = QStringLiteral("Cette adresse n'est pas chiffrée (http) : le mot de passe "
                                                 "circulera en clair sur le réseau. Continuer ?");

// show() returns at once, unlike exec(), so the test can go on working the open dialog. A failed
// QVERIFY leaves only this function: the failure is recorded, but the calling test continues.
void Show(frmCompteSynchro& dialog) {
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
}

// Replaces whatever the three boxes held. The interval is left alone, so a test that doesn't set
// it gets the dialog's own value, 30 for a new account.
void Fill(frmCompteSynchro& dialog, const QString& address, const QString& user, const QString& password) {
    dialog.txtServeur()->setText(address);
    dialog.txtUtilisateur()->setText(user);
    dialog.txtMotDePasse()->setText(password);
}

// The click is handled before this returns, including any message box it opens.
void Click(QAbstractButton* button) {
    QTest::mouseClick(button, Qt::LeftButton);
}

// A port of 127.0.0.1 that nothing listens on: one the system just gave and took back.
quint16 DeadPort() {
    // Port 0 lets the system choose. The number is read before probe is destroyed, which closes
    // the port again; if listening fails, port 1 is returned.
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 1;
}

} // namespace

// The synchronisation account's dialog, on the real widgets offscreen; its "Tester" against a
// real FreshRSS server on loopback.
class SyncAccountDialogTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before the first test, and a failure here would stop all of them. The
    // outcome of start() is therefore only kept, for the login test to check.
    void initTestCase() {
        if (FreshRssServer::Script().isEmpty()) {
            return; // the tests that need the server skip or fail by themselves
        }
        m_freshRss = std::make_unique<FreshRssServer>();
        m_freshRssStarted = m_freshRss->start();
    }

    void cleanupTestCase() { m_freshRss.reset(); }

    void aNewAccountStartsEmptyWithoutDeleteAndThirtyMinutes() {
        frmCompteSynchro dialog(std::nullopt);
        Show(dialog);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Compte de synchronisation"));
        QVERIFY(dialog.txtServeur()->text().isEmpty());
        // The button exists even without an account, but is hidden because there is nothing to
        // delete.
        QVERIFY(dialog.cmdSupprimer()->isHidden());
        QCOMPARE(dialog.updIntervalle()->value(), 30);
        QCOMPARE(dialog.updIntervalle()->minimum(), 1);
        // 1440 minutes is 24 hours, the longest interval the box accepts.
        QCOMPARE(dialog.updIntervalle()->maximum(), 1440);
        QCOMPARE(dialog.cmdOK()->text(), QStringLiteral("OK"));
        QCOMPARE(dialog.cmdAnnuler()->text(), QStringLiteral("Annuler"));
        QCOMPARE(dialog.cmdTester()->text(), QStringLiteral("Tester"));
        QVERIFY(dialog.cmdOK()->isDefault());
    }

    void anExistingAccountFillsTheBoxesAndThePasswordShowsAsDots() {
        frmCompteSynchro dialog(kStored);
        Show(dialog);
        QCOMPARE(dialog.txtServeur()->text(), QStringLiteral("https://rss.example.org/api/greader.php"));
        QCOMPARE(dialog.txtUtilisateur()->text(), QStringLiteral("léa"));
        QCOMPARE(dialog.txtMotDePasse()->text(), QStringLiteral("mot de passe"));
        QCOMPARE(dialog.txtMotDePasse()->echoMode(), QLineEdit::Password);
        // text() gives the real password whatever the echo mode; displayText() gives what is
        // drawn, which must not contain its first word.
        QVERIFY(!dialog.txtMotDePasse()->displayText().contains(QStringLiteral("mot")));
        QCOMPARE(dialog.updIntervalle()->value(), 45);
        QVERIFY(dialog.cmdSupprimer()->isVisible());
        QCOMPARE(dialog.cmdSupprimer()->text(), QStringLiteral("Supprimer le compte"));
    }

    // The intervals include both ends of the allowed range, 1 and 1440. The second row also has a
    // space on each side of the address, dropped along with the final slash.
    void okStoresWhatTheBoxesHold_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QString>("stored");
        QTest::newRow("no scheme is https")
            << "rss.example.org/api/greader.php" << 30 << "https://rss.example.org/api/greader.php";
        QTest::newRow("https, final slash dropped")
            << " https://rss.example.org/api/greader.php/ " << 1 << "https://rss.example.org/api/greader.php";
        QTest::newRow("http on 127.0.0.1 asks nothing")
            << "http://127.0.0.1:8080/api/greader.php" << 1440 << "http://127.0.0.1:8080/api/greader.php";
        QTest::newRow("http on localhost asks nothing")
            << "http://localhost/api/greader.php" << 60 << "http://localhost/api/greader.php";
    }
    void okStoresWhatTheBoxesHold() {
        QFETCH(QString, address);
        QFETCH(int, minutes);
        QFETCH(QString, stored);
        // No question is expected. Were one asked, it would be answered No and counted, and the
        // check on seen() would fail.
        MessageBoxAnswerer answerer(QMessageBox::No);
        frmCompteSynchro dialog(std::nullopt);
        Show(dialog);
        // Accents, the euro sign and characters special to XML must reach the account unescaped,
        // as UTF-8.
        Fill(dialog, address, QStringLiteral("léa"), QStringLiteral("Çà&<\"é€"));
        dialog.updIntervalle()->setValue(minutes);
        Click(dialog.cmdOK());
        QCOMPARE(answerer.seen().size(), 0);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.account(),
                 OptionalAccount(SyncAccount{stored.toStdString(), "léa", "Çà&<\"é€", minutes}));
    }

    void anAddressThatIsNotHttpOrHasNoHostIsRefusedAndTheDialogStaysOpen_data() {
        QTest::addColumn<QString>("address");
        QTest::newRow("ftp") << "ftp://rss.example.org/api/greader.php";
        QTest::newRow("no host") << "https:///api/greader.php";
        QTest::newRow("empty") << "";
    }
    void anAddressThatIsNotHttpOrHasNoHostIsRefusedAndTheDialogStaysOpen() {
        QFETCH(QString, address);
        MessageBoxAnswerer answerer(QMessageBox::Ok);
        frmCompteSynchro dialog(std::nullopt);
        Show(dialog);
        // The user and password are acceptable, so only the address can cause the refusal.
        Fill(dialog, address, QStringLiteral("lea"), QStringLiteral("x"));
        Click(dialog.cmdOK());
        QCOMPARE(answerer.seen().size(), 1);
        QCOMPARE(answerer.seen().first().title, QStringLiteral("Compte de synchronisation"));
        QCOMPARE(answerer.seen().first().text, kRefusedAddress);
        QCOMPARE(answerer.seen().first().icon, QMessageBox::Warning);
        QVERIFY(dialog.isVisible());
        // A refused OK leaves account() empty, even though the boxes are filled.
        QCOMPARE(dialog.account(), OptionalAccount());
    }

    void anEmptyUserIsRefusedAndTheDialogStaysOpen() {
        MessageBoxAnswerer answerer(QMessageBox::Ok);
        frmCompteSynchro dialog(std::nullopt);
        Show(dialog);
        // Two spaces count as no user. The address is valid without a scheme, so the single
        // message is about the user.
        Fill(dialog, QStringLiteral("rss.example.org"), QStringLiteral("  "), QStringLiteral("x"));
        Click(dialog.cmdOK());
        QCOMPARE(answerer.seen().size(), 1);
        QCOMPARE(answerer.seen().first().text, QStringLiteral("Indiquez le nom d'utilisateur du compte."));
        QVERIFY(dialog.isVisible());
    }

    void aPlainHttpAddressOffThisMachineIsAcceptedOnlyAfterAWarning_data() {
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("Non keeps the dialog open") << QMessageBox::No << false;
        QTest::newRow("Oui accepts") << QMessageBox::Yes << true;
    }
    void aPlainHttpAddressOffThisMachineIsAcceptedOnlyAfterAWarning() {
        QFETCH(QMessageBox::StandardButton, answer);
        QFETCH(bool, accepted);
        MessageBoxAnswerer answerer(answer);
        frmCompteSynchro dialog(std::nullopt);
        Show(dialog);
        Fill(dialog, QStringLiteral("http://example.org"), QStringLiteral("lea"), QStringLiteral("x"));
        Click(dialog.cmdOK());
        QCOMPARE(answerer.seen().size(), 1);
        QCOMPARE(answerer.seen().first().text, kClearTextWarning);
        QCOMPARE(answerer.seen().first().defaultButton, QMessageBox::No);
        QCOMPARE(dialog.isVisible(), !accepted);
        // With Oui the address is stored as typed, still http, with the untouched interval of 30.
        // With Non nothing is stored.
        QCOMPARE(dialog.account(), accepted
                                       ? OptionalAccount(SyncAccount{"http://example.org", "lea", "x", 30})
                                       : OptionalAccount());
    }

    void annulerChangesNothing_data() {
        QTest::addColumn<OptionalAccount>("account");
        QTest::newRow("no account") << OptionalAccount();
        QTest::newRow("an account") << OptionalAccount(kStored);
    }
    void annulerChangesNothing() {
        QFETCH(OptionalAccount, account);
        // EditSyncAccount works on account itself, so a copy is needed to compare with afterwards.
        const OptionalAccount before = account;
        QWidget owner;
        DialogAnswerer<frmCompteSynchro> answerer({[](frmCompteSynchro& dialog) {
            // These values and the interval of 5 differ from both rows' starting ones, so any that
            // leaked into the account would show.
            Fill(dialog, QStringLiteral("https://other.example/api"), QStringLiteral("paul"),
                 QStringLiteral("y"));
            dialog.updIntervalle()->setValue(5);
            Click(dialog.cmdAnnuler());
        }});
        QVERIFY(!EditSyncAccount(owner, account));
        QCOMPARE(answerer.openings(), 1);
        QCOMPARE(account, before);
    }

    // The returned value means "changed", not "accepted": OK with "léa" again returns false, while
    // "paul" returns true and replaces only the login.
    void okChangesTheAccountOnlyWhenTheBoxesDiffer_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("changed");
        QTest::newRow("another user") << "paul" << true;
        QTest::newRow("the same values") << "léa" << false;
    }
    void okChangesTheAccountOnlyWhenTheBoxesDiffer() {
        QFETCH(QString, user);
        QFETCH(bool, changed);
        OptionalAccount account = kStored;
        QWidget owner;
        DialogAnswerer<frmCompteSynchro> answerer({[user](frmCompteSynchro& dialog) {
            dialog.txtUtilisateur()->setText(user);
            Click(dialog.cmdOK());
        }});
        QCOMPARE(EditSyncAccount(owner, account), changed);
        SyncAccount expected = kStored;
        expected.login = user.toStdString();
        QCOMPARE(account, OptionalAccount(expected));
    }

    void supprimerAsksAndRemoves_data() {
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        QTest::addColumn<OptionalAccount>("after");
        QTest::newRow("Non keeps the account") << QMessageBox::No << OptionalAccount(kStored);
        QTest::newRow("Oui removes it") << QMessageBox::Yes << OptionalAccount();
    }
    void supprimerAsksAndRemoves() {
        QFETCH(QMessageBox::StandardButton, answer);
        QFETCH(OptionalAccount, after);
        OptionalAccount account = kStored;
        QWidget owner;
        // Noted while the steps run, because the dialog is no longer there to ask once
        // EditSyncAccount has returned.
        bool openAfterTheQuestion = false;
        // Two answerers work together: this one replies to the question that opens on top of the
        // dialog, the other plays the steps inside the dialog.
        MessageBoxAnswerer questions(answer);
        DialogAnswerer<frmCompteSynchro> answerer({[&](frmCompteSynchro& dialog) {
            Click(dialog.cmdSupprimer());
            openAfterTheQuestion = dialog.isVisible();
        }});
        // With Non the account is kept, so the call returns false and the dialog was still open
        // after the question; with Oui it is the reverse.
        QCOMPARE(EditSyncAccount(owner, account), !after.has_value());
        QCOMPARE(account, after);
        QCOMPARE(openAfterTheQuestion, after.has_value());
        QCOMPARE(questions.seen().size(), 1);
        QCOMPARE(questions.seen().first().title, QStringLiteral("Supprimer le compte"));
        QCOMPARE(questions.seen().first().text,
                 QStringLiteral("Êtes-vous sûr de vouloir supprimer le compte de synchronisation ?"));
        QCOMPARE(questions.seen().first().defaultButton, QMessageBox::No);
    }

    void testerSaysHowTheLoginWentAgainstFreshRss_data() {
        QTest::addColumn<bool>("rightPassword");
        QTest::addColumn<QString>("said");
        QTest::newRow("right password") << true << "Connexion réussie";
        QTest::newRow("wrong password")
            << false << "Synchronisation impossible : identifiant ou mot de passe refusé par le serveur.";
    }
    void testerSaysHowTheLoginWentAgainstFreshRss() {
        QFETCH(bool, rightPassword);
        QFETCH(QString, said);
        // Has to come before any use of m_freshRss, which is null when there is no script.
        TAMSIK_REQUIRE_FRESHRSS_SCRIPT();
        QVERIFY2(m_freshRssStarted, qPrintable(m_freshRss->error()));
        frmCompteSynchro dialog(std::nullopt);
        Show(dialog);
        Fill(dialog, m_freshRss->apiRoot().toString(), m_freshRss->user(),
             rightPassword ? m_freshRss->apiPassword() : QStringLiteral("pas-le-bon"));
        Click(dialog.cmdTester());
        // The login runs in the background: the click returns with the button disabled, and it is
        // enabled again once the result is shown.
        QVERIFY(!dialog.cmdTester()->isEnabled());
        // Runs the event loop until the text matches, for 20 seconds at most; without it the reply
        // would not be processed.
        QTRY_COMPARE_WITH_TIMEOUT(dialog.lblResultat()->text(), said, 20'000);
        QVERIFY(dialog.cmdTester()->isEnabled());
        QVERIFY(dialog.isVisible());
    }

    void testerSaysWhenNothingAnswers() {
        frmCompteSynchro dialog(std::nullopt);
        Show(dialog);
        Fill(dialog, QStringLiteral("http://127.0.0.1:%1/api/greader.php").arg(DeadPort()),
             QStringLiteral("lea"), QStringLiteral("x"));
        Click(dialog.cmdTester());
        QVERIFY(!dialog.cmdTester()->isEnabled());
        // The message names the host without its port.
        QTRY_COMPARE_WITH_TIMEOUT(
            dialog.lblResultat()->text(),
            QStringLiteral("Synchronisation impossible : le serveur 127.0.0.1 ne répond pas."), 20'000);
        QVERIFY(dialog.cmdTester()->isEnabled());
    }

    void testerRefusesAnAddressItCannotUse() {
        // Answering No to the warning is what stops the test from starting.
        MessageBoxAnswerer answerer(QMessageBox::No);
        frmCompteSynchro dialog(std::nullopt);
        Show(dialog);
        Fill(dialog, QStringLiteral("http://example.org/api/greader.php"), QStringLiteral("lea"),
             QStringLiteral("x"));
        Click(dialog.cmdTester());
        QCOMPARE(answerer.seen().size(), 1);
        QCOMPARE(answerer.seen().first().text, kClearTextWarning);
        QVERIFY(dialog.cmdTester()->isEnabled()); // no test was started
        QVERIFY(dialog.lblResultat()->text().isEmpty());
    }

    void aTestStillRunningWhenTheDialogClosesIsDropped() {
        // A server that takes the connection and never answers.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
        QTcpSocket* connection = nullptr;
        // The server owns the socket it hands over, so connection stays valid while silent exists,
        // which is longer than the dialog.
        connect(&silent, &QTcpServer::newConnection, this,
                [&] { connection = silent.nextPendingConnection(); });
        frmCompteSynchro dialog(std::nullopt);
        Show(dialog);
        Fill(dialog, QStringLiteral("http://127.0.0.1:%1/api/greader.php").arg(silent.serverPort()),
             QStringLiteral("lea"), QStringLiteral("x"));
        Click(dialog.cmdTester());
        // Makes sure the login is really under way before the dialog is closed; otherwise there
        // might be nothing to drop.
        QTRY_VERIFY(connection != nullptr);
        QCOMPARE(dialog.lblResultat()->text(), QStringLiteral("Connexion en cours…"));

        Click(dialog.cmdAnnuler());
        QVERIFY(!dialog.isVisible());
        // The login is given up: its connection closes.
        QTRY_COMPARE(connection->state(), QAbstractSocket::UnconnectedState);
        QCOMPARE(dialog.account(), OptionalAccount());
    }

private:
    // Null when no FreshRSS script is available.
    std::unique_ptr<FreshRssServer> m_freshRss;
    // Stays false when there is no script or start() failed; error() then gives the reason for a
    // failed start.
    bool m_freshRssStarted = false;
};

// Supplies main() and the application object the widgets need. The .moc include that follows is
// required because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(SyncAccountDialogTest)
#include "SyncAccountDialogTest.moc"
