/*
 * Drives the login dialog with key and mouse events and checks what its blocking ask() gives back.
 * Because ask() returns only once the dialog has ended, the tests that call it hand their steps to
 * AskWhile(), which runs them inside the modal loop. Those steps must end the dialog themselves,
 * and what they observe leaves through captured references, to be compared after ask() has
 * returned. The tests of texts, window flags and size build the dialog without ask().
 */
#include <functional>
#include <optional>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "subscriptions/ui/frmAuthentification.h"
#include "support/ui/DialogAnswerer.h"

using tamsik::Credentials;
using tamsik::frmAuthentification;

// QTest::addColumn and QFETCH carry their values in QVariant, which needs the callable's type
// declared. The macro specialises a Qt template, so it has to stand at global scope, outside the
// namespace below.
Q_DECLARE_METATYPE(std::function<void(frmAuthentification&)>)

namespace {

using Action = std::function<void(frmAuthentification&)>;

// Runs `whileOpen` once the dialog is up, inside its modal loop, then returns what `ask` gave.
// `whileOpen` must end the dialog; a last reject keeps a failing test from hanging.
std::optional<Credentials> AskWhile(frmAuthentification& dialog, const Action& whileOpen) {
    // Made before ask(), which blocks: nothing written after that call could still act on the open
    // dialog.
    tamsik::test::DialogAnswerer<frmAuthentification> answerer({whileOpen});
    return dialog.ask();
}

// Types `text` key by key; QTest::keyClicks knows only ASCII, and credentials are often not.
void TypeInto(QWidget* box, const QString& text) {
    for (const QChar c : text) {
        // A line edit inserts the event's text, whatever its key code, so Key_unknown serves for
        // any character. The loop goes by UTF-16 unit: "é" is one press and release.
        QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Addresses both boxes directly, so it works wherever the focus is. The keys clear nothing first:
// what a box already holds stays in it.
void Type(frmAuthentification& dialog, const QString& username, const QString& password) {
    TypeInto(dialog.txtUsername(), username);
    TypeInto(dialog.txtPassword(), password);
}

} // namespace

// The login dialog asked for when an address download needs credentials.
class LoginDialogTest : public QObject {
    Q_OBJECT

private slots:
    void showsItsTextsUnderTheirNames() {
        frmAuthentification dialog;
        QCOMPARE(dialog.objectName(), QStringLiteral("frmAuthentification"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Authentification"));
        QStringList texts;
        // Gathers the texts of the labels at any depth, so the checks below depend neither on the
        // labels' object names nor on their order.
        for (const QLabel* label : dialog.findChildren<QLabel*>()) {
            texts << label->text();
        }
        QVERIFY2(texts.contains(QStringLiteral("Le flux auquel vous souhaitez accéder nécessité de vous "
                                               "authentifier, veuillez compléter votre nom d'utilisateur et "
                                               "mot de passe.")),
                 qPrintable(texts.join(QLatin1Char('|'))));
        QVERIFY(texts.contains(QStringLiteral("Nom d'utilisateur :")));
        QVERIFY(texts.contains(QStringLiteral("Mot de pase :")));

        // findChild needs both the type and the object name to match and gives null otherwise. The
        // QVERIFY on the four pointers leaves the test before one of them is dereferenced.
        auto* username = dialog.findChild<QLineEdit*>(QStringLiteral("txtUsername"));
        auto* password = dialog.findChild<QLineEdit*>(QStringLiteral("txtPassword"));
        auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("cmdOK"));
        auto* cancel = dialog.findChild<QPushButton*>(QStringLiteral("cmdAnnuler"));
        QVERIFY(username != nullptr && password != nullptr && ok != nullptr && cancel != nullptr);
        QCOMPARE(username->echoMode(), QLineEdit::Normal);
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        QCOMPARE(ok->text(), QStringLiteral("&OK"));
        // QDialog clicks its default button when Enter is pressed in a line edit, so the Enter
        // rows further down rest on this property.
        QVERIFY(ok->isDefault());
        QCOMPARE(cancel->text(), QStringLiteral("A&nnuler"));
        QVERIFY(!cancel->isDefault());
    }

    void hasAFixedBorderAndNoMinimiseOrMaximiseButton() {
        frmAuthentification dialog;
        const Qt::WindowFlags flags = dialog.windowFlags();
        QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowContextHelpButtonHint));
        QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Equal minimum and maximum sizes are what fixes the border. QWidget clamps the resize
        // below to them, so asking for 200 by 100 more must change nothing. They are read once the
        // window is exposed, as showing it may still settle the layout.
        QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
        const QSize before = dialog.size();
        dialog.resize(before + QSize(200, 100));
        QCOMPARE(dialog.size(), before);
        dialog.reject();
    }

    void endsWithTheTypedCredentialsOrNothing_data() {
        QTest::addColumn<Action>("end");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("Enter in the user name box")
            << Action([](frmAuthentification& d) { QTest::keyClick(d.txtUsername(), Qt::Key_Return); })
            << true;
        QTest::newRow("Enter in the password box")
            << Action([](frmAuthentification& d) { QTest::keyClick(d.txtPassword(), Qt::Key_Return); })
            << true;
        // The keypad's Enter is another key code than Return and carries a modifier. QDialog
        // ignores Enter with other modifiers, so this path needs a row of its own.
        QTest::newRow("keypad Enter") << Action([](frmAuthentification& d) {
            QTest::keyClick(d.txtPassword(), Qt::Key_Enter, Qt::KeypadModifier);
        }) << true;
        QTest::newRow("a click on OK")
            << Action([](frmAuthentification& d) { QTest::mouseClick(d.cmdOK(), Qt::LeftButton); }) << true;
        QTest::newRow("Escape") << Action([](frmAuthentification& d) {
            QTest::keyClick(d.txtPassword(), Qt::Key_Escape);
        }) << false;
        QTest::newRow("a click on Annuler")
            << Action([](frmAuthentification& d) { QTest::mouseClick(d.cmdAnnuler(), Qt::LeftButton); })
            << false;
        QTest::newRow("the close box") << Action([](frmAuthentification& d) { d.close(); }) << false;
    }

    void endsWithTheTypedCredentialsOrNothing() {
        QFETCH(Action, end);
        QFETCH(bool, accepted);
        frmAuthentification dialog;
        const std::optional<Credentials> answer = AskWhile(dialog, [&end](frmAuthentification& d) {
            // Typed before the dialog ends in the refusing rows too, which shows that a cancelled
            // dialog gives nothing even with both boxes filled. The accent, space, "&" and "<"
            // would show up any conversion, escaping or mnemonic handling of the text.
            Type(d, QStringLiteral("émile"), QStringLiteral("s3cret é&<"));
            end(d);
        });
        if (accepted) {
            QVERIFY(answer.has_value());
            QCOMPARE(answer->username, QStringLiteral("émile"));
            QCOMPARE(answer->password, QStringLiteral("s3cret é&<"));
        } else {
            QVERIFY(!answer.has_value());
        }
    }

    void okWithEmptyBoxesGivesEmptyCredentials() {
        frmAuthentification dialog;
        const std::optional<Credentials> answer = AskWhile(
            dialog, [](frmAuthentification& d) { QTest::keyClick(d.txtUsername(), Qt::Key_Return); });
        // OK on empty boxes is still an answer: the optional holds a value whose two strings are
        // empty, which is not the same as the empty optional of a cancel.
        QVERIFY(answer.has_value());
        QCOMPARE(*answer, Credentials{});
    }

    void opensAgainWithBothBoxesEmptyAndTheFocusOnTheUserName() {
        frmAuthentification dialog;
        const std::optional<Credentials> first = AskWhile(dialog, [](frmAuthentification& d) {
            Type(d, QStringLiteral("refuse"), QStringLiteral("mauvais"));
            QTest::keyClick(d.txtPassword(), Qt::Key_Return);
        });
        QVERIFY(first.has_value());
        QCOMPARE(first->username, QStringLiteral("refuse"));

        // Starts from a text no box would hold: if the second opening never ran its step, the
        // comparisons with an empty string fail instead of passing by accident.
        QString usernameOnOpen = QStringLiteral("<not opened>");
        QString passwordOnOpen = QStringLiteral("<not opened>");
        bool usernameFocused = false;
        const std::optional<Credentials> second = AskWhile(dialog, [&](frmAuthentification& d) {
            usernameOnOpen = d.txtUsername()->text();
            passwordOnOpen = d.txtPassword()->text();
            usernameFocused = d.focusWidget() == d.txtUsername();
            // What is typed now goes to the user name box first.
            TypeInto(d.focusWidget(), QStringLiteral("bon"));
            QTest::keyClick(d.focusWidget(), Qt::Key_Return);
        });
        QCOMPARE(usernameOnOpen, QString());
        QCOMPARE(passwordOnOpen, QString());
        QVERIFY(usernameFocused);
        QVERIFY(second.has_value());
        // The parentheses keep the preprocessor from taking the comma inside the braces as one
        // between macro arguments.
        QCOMPARE(*second, (Credentials{QStringLiteral("bon"), QString()}));
    }

    void opensCentredOverItsOwner_data() {
        QTest::addColumn<QRect>("ownerGeometry");
        // Whatever the dialog's width, one of the owner widths 801 and 800 leaves an odd
        // difference, so the halving is tried with and without a remainder.
        QTest::newRow("an owner wider and taller than the dialog") << QRect(100, 120, 801, 600);
        QTest::newRow("an owner of even size") << QRect(100, 120, 800, 600);
        // Smaller than the dialog in the screen's bottom right corner: the dialog is not pushed
        // back on screen. (Past the top left corner, the platform itself would push it back.)
        QTest::newRow("an owner smaller than the dialog") << QRect(700, 560, 120, 50);
    }

    void opensCentredOverItsOwner() {
        QFETCH(QRect, ownerGeometry);
        QWidget owner;
        owner.setGeometry(ownerGeometry);
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        const QRect ownerFrame = owner.frameGeometry();

        frmAuthentification dialog(&owner);
        QRect dialogFrame;
        AskWhile(dialog, [&dialogFrame](frmAuthentification& d) {
            // Read while the dialog is up, since this is the position the user sees. The rectangle
            // starts out invalid, so a step that never ran is caught by isValid().
            dialogFrame = d.frameGeometry();
            d.reject();
        });
        QVERIFY(dialogFrame.isValid());
        // The halving truncates toward zero, also when the dialog is the larger: one 301 wide over
        // an owner 120 wide gives -181 / 2 = -90, so it starts 90 pixels left of its owner. The
        // dialog must round the same way.
        QCOMPARE(dialogFrame.x(), ownerFrame.x() + (ownerFrame.width() - dialogFrame.width()) / 2);
        QCOMPARE(dialogFrame.y(), ownerFrame.y() + (ownerFrame.height() - dialogFrame.height()) / 2);
    }

    void followsItsOwnerWhenItMovedBetweenTwoOpenings() {
        QWidget owner;
        owner.setGeometry(50, 60, 700, 500);
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        frmAuthentification dialog(&owner);
        // The first opening places the dialog once. The same object is then opened again, so a
        // position kept from this time would show.
        AskWhile(dialog, [](frmAuthentification& d) { d.reject(); });

        owner.move(300, 200);
        // A window system may carry out a move later than the call, so the owner's frame is read
        // only once it has arrived.
        QTRY_COMPARE(owner.frameGeometry().topLeft(), QPoint(300, 200));
        const QRect ownerFrame = owner.frameGeometry();
        QPoint placed;
        QSize size;
        AskWhile(dialog, [&](frmAuthentification& d) {
            placed = d.frameGeometry().topLeft();
            size = d.frameGeometry().size();
            d.reject();
        });
        QCOMPARE(placed, QPoint(ownerFrame.x() + (ownerFrame.width() - size.width()) / 2,
                                ownerFrame.y() + (ownerFrame.height() - size.height()) / 2));
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// below.
QTEST_MAIN(LoginDialogTest)
#include "LoginDialogTest.moc"
