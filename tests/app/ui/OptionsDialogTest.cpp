/*
 * Drives the options dialog with simulated keys and mouse clicks, then checks what it shows, how
 * it corrects numbers and what it writes. The helpers at the top find controls by object name and
 * bring their tab page forward before acting on them. Before each test function, and before each
 * data row, init() points XDG_CONFIG_HOME at a new directory and refills m_settings. The dialog
 * works on that same Settings object, so a test adjusts it before building the dialog and reads it
 * back after clicking the apply button. Rows that need a user action carry it as an Edit, a
 * function called on the open dialog.
 */
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "app/core/ParamsFile.h"
#include "app/core/Settings.h"
#include "app/ui/frmOptions.h"
#include "support/core/AutostartEntry.h"
#include "support/core/WholeFile.h"
#include "support/ui/DialogAnswerer.h"
#include "support/ui/FileDialogChoice.h"
#include "support/ui/FilePaths.h"
#include "support/ui/UpDownButtons.h"

using tamsik::frmOptions;
using tamsik::Settings;
using tamsik::SmtpSecurity;

using Edit = std::function<void(frmOptions&)>;
// QTest::addColumn and QFETCH pass values through QVariant, so both column types must be known to
// Qt's meta-type system. The macro specialises a Qt template and has to stand outside any
// namespace.
Q_DECLARE_METATYPE(Edit)
Q_DECLARE_METATYPE(SmtpSecurity)

namespace {

// The starting point of every test. desktopNotify is not set here and keeps the default of
// Settings; the apply tests count on that being false, since one click on its box must give true.
Settings Typical() {
    Settings settings;
    settings.startMode = "Plein écran";
    settings.autoUpdate = false;
    settings.notifyNew = true;
    settings.soundPath = "/usr/share/sons/notify.wav";
    // Milliseconds, where the dialog shows seconds: 3000 appears as "3". A negative value means
    // "never mark as read" and still keeps the delay.
    settings.readTime = 3000;
    settings.smtpServer = "smtp.example.fr";
    // 25 is the usual port for SmtpSecurity::none. Tests that switch the security without setting
    // a port rely on this pair.
    settings.smtpPort = 25;
    settings.smtpSecurity = SmtpSecurity::none;
    settings.smtpUsername = "emile";
    settings.smtpPassword = "s3cret é";
    settings.fromMail = "emile@example.fr";
    settings.fromName = "Émile Zola";
    return settings;
}

// Every setting the dialog edits, to compare before and after.
auto Edited(const Settings& s) {
    // The tuple holds copies, so a result stays valid when the settings change later. A setting
    // added to the dialog must be added here too, or the tests that expect no change will not
    // notice one in it.
    return std::tuple(s.startMode, s.autoUpdate, s.desktopNotify, s.notifyNew, s.soundPath, s.readTime,
                      s.smtpServer, s.smtpPort, s.smtpSecurity, s.smtpUsername, s.smtpPassword, s.fromMail,
                      s.fromName);
}

// Searches all descendants, whatever page they are on, and gives null unless both the name and the
// type match. Most callers use the result directly, so the name has to be one the dialog really
// sets.
template <typename Control>
Control* Find(const frmOptions& dialog, const char* name) {
    return dialog.findChild<Control*>(QString::fromLatin1(name));
}

QLineEdit* Line(const frmOptions& dialog, const char* name) {
    return Find<QLineEdit>(dialog, name);
}

QCheckBox* Box(const frmOptions& dialog, const char* name) {
    return Find<QCheckBox>(dialog, name);
}

QComboBox* Combo(const frmOptions& dialog, const char* name) {
    return Find<QComboBox>(dialog, name);
}

// Goes from the control back to the label that has it as buddy, looking through the whole window.
// The placeholder text makes a missing buddy readable in the failure message of a comparison.
QString LabelFor(const QWidget* control) {
    for (const QLabel* label : control->window()->findChildren<QLabel*>()) {
        if (label->buddy() == control) {
            return label->text();
        }
    }
    return QStringLiteral("<no label>");
}

// Keyboard focus, Tab and hasFocus() work only in an active window, so tests that type call this
// first. A failing QVERIFY returns from this helper alone; the calling test goes on, already
// marked as failed.
void ShowActive(frmOptions& dialog) {
    dialog.show();
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
}

// A control on a hidden page can take neither focus nor clicks. For a control outside the tabs,
// such as the apply button, no page matches and the current one stays.
void ShowPageOf(QWidget* control) {
    auto* tabs = control->window()->findChild<QTabWidget*>(QStringLiteral("tstrOpt"));
    for (int i = 0; i < tabs->count(); ++i) {
        if (tabs->widget(i)->isAncestorOf(control)) {
            tabs->setCurrentIndex(i);
        }
    }
}

// Replaces the box's text as a user does: the box focused, everything selected, then typed over.
void Retype(QLineEdit* box, const QString& text) {
    ShowPageOf(box);
    // Giving the focus to this box takes it from the previous one, so a number field that was
    // being edited before is corrected at this point.
    box->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    // Deleting separately lets an empty `text` leave the box empty; with the selection alone,
    // typing nothing would keep the old text.
    QTest::keyClick(box, Qt::Key_Delete);
    for (const QChar c : text) {
        // The character travels as the text of the event with no key code, so letters such as "é"
        // are typed like any other. Each one is a separate key press, and the dialog sees every
        // intermediate text.
        QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Moves the focus on to the next control, as the Tab key does.
void Leave(QLineEdit* box) {
    QTest::keyClick(box, Qt::Key_Tab);
}

// Moves the focus with the mouse into another box of the same page.
void ClickAway(QLineEdit* box) {
    // Takes the first other enabled box under the same parent. If there is none, nothing is
    // clicked and the focus stays, which the caller detects with hasFocus(). On the Flux page the
    // other box is txtSon, enabled while notifyNew is true, as in Typical().
    for (QLineEdit* other : box->parentWidget()->findChildren<QLineEdit*>()) {
        if (other != box && other->isEnabled()) {
            QTest::mouseClick(other, Qt::LeftButton);
            return;
        }
    }
}

// Sends a real mouse click instead of calling click(), so the button has to be visible, and a
// disabled one ignores it as it would for a user.
void Click(QAbstractButton* button) {
    ShowPageOf(button);
    QTest::mouseClick(button, Qt::LeftButton);
}

// Walks with the arrow keys, so the entries in between are selected on the way. From "Aucune" to
// "SSL" the list passes "STARTTLS", and a port of 25 becomes 587 and then 465. The combo must be
// enabled and `index` must exist in it, because the loops end only when the current entry reaches
// it.
void ChooseEntry(QComboBox* combo, int index) {
    ShowPageOf(combo);
    combo->setFocus(Qt::MouseFocusReason);
    while (combo->currentIndex() < index) {
        QTest::keyClick(combo, Qt::Key_Down);
    }
    while (combo->currentIndex() > index) {
        QTest::keyClick(combo, Qt::Key_Up);
    }
}

// The entry of the security list that stands for `security`.
QString SecurityCaption(SmtpSecurity security) {
    // There is no default case, so a compiler that warns about unhandled enumerators points here
    // when a new one is added.
    switch (security) {
    case SmtpSecurity::startTls:
        return QStringLiteral("STARTTLS");
    case SmtpSecurity::ssl:
        return QStringLiteral("SSL");
    case SmtpSecurity::none:
        break;
    }
    return QStringLiteral("Aucune");
}

// The marker keeps a file that cannot be opened apart from an empty one when bytes are compared.
QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

// The options dialog: its tabs and controls, what it shows, the corrections of its numbers and
// what "Appliquer" does to the settings and the autostart entry.
class OptionsDialogTest : public QObject {
    Q_OBJECT

private slots:
    // Done once, before any dialog is built, because a new default locale does not reach QLocale
    // objects that already exist.
    void initTestCase() {
        // The numbers read and shown follow the user's locale; a French one has a decimal comma.
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    }

    void init() {
        // Inside the run's directory: Qt keeps writing its own settings (the file dialog's) under
        // the first XDG_CONFIG_HOME it saw, and they must go when the run ends.
        m_config = std::make_unique<QTemporaryDir>(m_run.filePath(QStringLiteral("config-XXXXXX")));
        // When a check fails in init(), Qt Test does not run the test function that would follow.
        QVERIFY(m_config->isValid());
        // The dialog looks for the autostart entry when it is built, so the variable has to be set
        // before that. It holds for the whole process, which is why each run of init() sets it
        // anew.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config->path()));
        // A full reset, so nothing applied by one test or data row is seen by the next.
        m_settings = Typical();
    }

    // Deletes the directory with any autostart entry in it. The dialogs are local to the test
    // functions and are gone by now.
    void cleanup() { m_config.reset(); }

    void isADialogWithThreeTabsAndTwoButtons() {
        frmOptions dialog(m_settings);
        QCOMPARE(dialog.objectName(), QStringLiteral("frmOptions"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Options"));
        QTabWidget* tabs = dialog.tstrOpt();
        QCOMPARE(tabs->objectName(), QStringLiteral("tstrOpt"));
        // The three lists run in parallel: entry i of each describes tab i.
        const QStringList keys{"general", "flux", "mail"};
        const QStringList captions{QStringLiteral("Général"), "Flux", "Mails"};
        const QStringList pages{"picGeneral", "picFlux", "picMails"};
        QCOMPARE(tabs->count(), 3);
        for (int i = 0; i < 3; ++i) {
            // The key is stored as data of the tab, apart from the visible caption, so translating
            // a caption would not change it.
            QCOMPARE(tabs->tabBar()->tabData(i).toString(), keys[i]);
            QCOMPARE(tabs->tabText(i), captions[i]);
            QCOMPARE(tabs->widget(i)->objectName(), pages[i]);
        }
        QCOMPARE(tabs->currentWidget()->objectName(), QStringLiteral("picGeneral"));
        QCOMPARE(dialog.cmdAppliquer()->objectName(), QStringLiteral("cmdAppliquer"));
        QCOMPARE(dialog.cmdAppliquer()->text(), QStringLiteral("Appliquer"));
        // Enter in a text field presses the default button, and the tests that send Enter depend
        // on it being this one.
        QVERIFY(dialog.cmdAppliquer()->isDefault());
        QCOMPARE(dialog.cmdFermer()->objectName(), QStringLiteral("cmdFermer"));
        QCOMPARE(dialog.cmdFermer()->text(), QStringLiteral("&Fermer"));
        QVERIFY(!dialog.cmdFermer()->isDefault());
    }

    void putsEachControlOnItsPageWithItsCaption_data() {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("caption");
        // The control's name doubles as the row's tag, so each control may appear once. Captions
        // are read as UTF-8 because of their accents.
        const auto row = [](const char* page, const char* control, const char* caption) {
            QTest::newRow(control) << page << control << QString::fromUtf8(caption);
        };
#ifdef Q_OS_WIN
        row("picGeneral", "chkDemWin", "Lancer Tamsik au démarrage de Windows");
#else
        row("picGeneral", "chkDemWin", "Lancer Tamsik au démarrage de la session");
#endif
        row("picGeneral", "cmbMode", "En mode");
        // The same caption twice: for cmbMode it is found through the label's buddy, for lblMode
        // it is the label's own text.
        row("picGeneral", "lblMode", "En mode");
        row("picGeneral", "chkDesktopNotify", "Utiliser les notifications du bureau");
        row("picFlux", "chkAutoUpdate", "Mettre à jour les flux automatiquement au démarrage");
        row("picFlux", "chkNotify", "Notifier de l'arrivée de nouveau messages");
        row("picFlux", "txtSon", "Son :");
        row("picFlux", "txtRead", "Marquer les messages comme lus après (secondes)");
        row("picFlux", "chkNoRead", "Jamais");
        row("picMails", "txtSMTPServer", "Serveur SMTP :");
        row("picMails", "txtSMTPPort", "Port :");
        row("picMails", "cmbSMTPSecurity", "Sécurité :");
        row("picMails", "txtSMTPUsername", "Nom d'utilisateur :");
        row("picMails", "txtSMTPPassword", "Mot de passe :");
        row("picMails", "txtFromName", "Nom de l'expéditeur :");
        row("picMails", "txtFromMail", "Email de l'expéditeur :");
    }

    void putsEachControlOnItsPageWithItsCaption() {
        QFETCH(QString, page);
        QFETCH(QString, control);
        QFETCH(QString, caption);
        frmOptions dialog(m_settings);
        auto* pageWidget = dialog.findChild<QWidget*>(page);
        QVERIFY(pageWidget != nullptr);
        // Searching below the page instead of the whole dialog makes a control on the wrong page
        // come out as null.
        QWidget* widget = pageWidget->findChild<QWidget*>(control);
        QVERIFY(widget != nullptr);
        // Check boxes carry their own caption and a label is its own caption. Edit boxes and lists
        // have none, so for them the text of the buddy label counts.
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            QCOMPARE(button->text(), caption);
        } else if (auto* label = qobject_cast<QLabel*>(widget)) {
            QCOMPARE(label->text(), caption);
        } else {
            QCOMPARE(LabelFor(widget), caption);
        }
    }

    void offersTheFixedChoicesAndHidesThePassword() {
        frmOptions dialog(m_settings);
        const auto entries = [](QComboBox* combo) {
            QStringList texts;
            for (int i = 0; i < combo->count(); ++i) {
                texts << combo->itemText(i);
            }
            return texts;
        };
        QCOMPARE(entries(Combo(dialog, "cmbMode")), QStringList({QStringLiteral("Plein écran"), "Minimisé"}));
        QVERIFY(!Combo(dialog, "cmbMode")->isEditable());
        QCOMPARE(entries(Combo(dialog, "cmbSMTPSecurity")), QStringList({"Aucune", "STARTTLS", "SSL"}));
        QCOMPARE(Line(dialog, "txtSMTPPassword")->echoMode(), QLineEdit::Password);

        auto* flux = dialog.findChild<QWidget*>(QStringLiteral("picFlux"));
        auto* image = flux->findChild<QToolButton*>(QStringLiteral("Image1"));
        QVERIFY(image != nullptr);
        QCOMPARE(image->cursor().shape(), Qt::PointingHandCursor);
        auto* upDown = flux->findChild<tamsik::UpDownButtons*>(QStringLiteral("UpDown1"));
        QVERIFY(upDown != nullptr);
        // Typing needs an active window, and the positions compared below are settled only once
        // the dialog is shown.
        ShowActive(dialog);
        ShowPageOf(upDown);
        const QLineEdit* read = Line(dialog, "txtRead");
        // The up-down touches the right edge of the box. Both points are mapped to the page, so
        // the comparison holds even if the two have different parents.
        QCOMPARE(upDown->mapTo(flux, QPoint(0, 0)).x(), read->mapTo(flux, QPoint(read->width(), 0)).x());
        // The up-down steps within 0 to 3600, one second a click.
        for (const auto& [typed, clicks, expected] :
             {std::tuple{"3599", 3, "3600"}, std::tuple{"1", -4, "0"}, std::tuple{"7", 1, "8"}}) {
            Retype(Line(dialog, "txtRead"), QString::fromLatin1(typed));
            // 3599 plus 3 would be 3602 and stops at 3600; 1 minus 4 would be -3 and stops at 0; 7
            // plus 1 gives a plain 8.
            upDown->stepBy(clicks);
            QCOMPARE(read->text(), QString::fromLatin1(expected));
        }
    }

    // `delay` is the stored time in seconds without its sign, and `never` is that sign: -5000
    // gives "5" with the box checked, 0 gives "0" with it unchecked.
    void showsTheSettingsItOpensWith_data() {
        QTest::addColumn<int>("readTime");
        QTest::addColumn<QString>("delay");
        QTest::addColumn<bool>("never");
        QTest::addColumn<bool>("notify");
        QTest::addColumn<QString>("startMode");
        QTest::addColumn<QString>("modeShown");
        QTest::addColumn<SmtpSecurity>("security");
        QTest::addColumn<bool>("desktop");
        QTest::newRow("never, with the delay last chosen") << -5000 << "5" << true << true << "Minimisé"
                                                           << "Minimisé" << SmtpSecurity::ssl << true;
        // 2500 ms is 2.5 s. Opening shows the fraction as it is; rounding to whole seconds comes
        // with applying.
        QTest::newRow("a fraction with the locale's comma")
            << 2500 << "2,5" << false << false << "Plein écran"
            << "Plein écran" << SmtpSecurity::startTls << false;
        QTest::newRow("at once") << 0 << "0" << false << true << "Plein écran"
                                 << "Plein écran" << SmtpSecurity::none << false;
        QTest::newRow("a millisecond") << 1 << "0,001" << false << true << "Plein écran"
                                       << "Plein écran" << SmtpSecurity::none << true;
        // Opening corrects nothing: 7200 stays visible although the field accepts at most 3600.
        // The correction comes when the field is left.
        QTest::newRow("beyond the up-down's range, as stored")
            << 7200000 << "7200" << false << true << "Plein écran"
            << "Plein écran" << SmtpSecurity::none << false;
        // The stored text differs from the list's entry in its first letter, and the list then
        // shows "Plein écran".
        QTest::newRow("an unknown start mode shows as the shown window")
            << 3000 << "3" << false << true << "plein écran"
            << "Plein écran" << SmtpSecurity::none << false;
        // The two notification boxes are independent: this one is checked and enabled while
        // chkNotify is off.
        QTest::newRow("desktop notifications without any notification")
            << 3000 << "3" << false << false << "Plein écran"
            << "Plein écran" << SmtpSecurity::none << true;
    }

    void showsTheSettingsItOpensWith() {
        QFETCH(int, readTime);
        QFETCH(QString, delay);
        QFETCH(bool, never);
        QFETCH(bool, notify);
        QFETCH(QString, startMode);
        QFETCH(QString, modeShown);
        QFETCH(SmtpSecurity, security);
        QFETCH(bool, desktop);
        m_settings.readTime = readTime;
        m_settings.notifyNew = notify;
        m_settings.startMode = startMode.toStdString();
        // Borrows the `never` column, so both states of the update box are covered without a
        // column of their own. The check of chkAutoUpdate below pairs with this.
        m_settings.autoUpdate = never;
        m_settings.smtpSecurity = security;
        // Not the usual port of any security, so seeing it in the box shows that the stored port
        // is displayed and not one derived from the security.
        m_settings.smtpPort = 2525;
        m_settings.desktopNotify = desktop;
        frmOptions dialog(m_settings);

        QCOMPARE(Line(dialog, "txtRead")->text(), delay);
        QCOMPARE(Box(dialog, "chkNoRead")->isChecked(), never);
        QCOMPARE(Line(dialog, "txtRead")->isEnabled(), !never);
        QCOMPARE(Find<tamsik::UpDownButtons>(dialog, "UpDown1")->isEnabled(), !never);
        QCOMPARE(Box(dialog, "chkNotify")->isChecked(), notify);
        QCOMPARE(Line(dialog, "txtSon")->text(), QStringLiteral("/usr/share/sons/notify.wav"));
        QCOMPARE(Line(dialog, "txtSon")->isEnabled(), notify);
        QCOMPARE(Box(dialog, "chkAutoUpdate")->isChecked(), never);
        QCOMPARE(Combo(dialog, "cmbMode")->currentText(), modeShown);
        QCOMPARE(Box(dialog, "chkDesktopNotify")->isChecked(), desktop);
        QVERIFY(Box(dialog, "chkDesktopNotify")->isEnabled());
        // The configuration directory is new and holds no autostart entry, so the box is off and
        // the mode list and its label are disabled with it.
        QVERIFY(!Box(dialog, "chkDemWin")->isChecked());
        QVERIFY(!Combo(dialog, "cmbMode")->isEnabled());
        QVERIFY(!Find<QLabel>(dialog, "lblMode")->isEnabled());
        QCOMPARE(Line(dialog, "txtSMTPServer")->text(), QStringLiteral("smtp.example.fr"));
        QCOMPARE(Line(dialog, "txtSMTPPort")->text(), QStringLiteral("2525"));
        QCOMPARE(Combo(dialog, "cmbSMTPSecurity")->currentText(), SecurityCaption(security));
        QCOMPARE(Line(dialog, "txtSMTPUsername")->text(), QStringLiteral("emile"));
        QCOMPARE(Line(dialog, "txtSMTPPassword")->text(), QStringLiteral("s3cret é"));
        QCOMPARE(Line(dialog, "txtFromMail")->text(), QStringLiteral("emile@example.fr"));
        QCOMPARE(Line(dialog, "txtFromName")->text(), QStringLiteral("Émile Zola"));
        // Filling the controls while opening must not count as a change by the user.
        QVERIFY(!dialog.cmdAppliquer()->isEnabled());
    }

    void showsTheAutostartEntryAsItFindsItAtEachOpening() {
        {
            // The inner scope ends this dialog before the entry is created, so the second one has
            // to look at the disk again.
            frmOptions dialog(m_settings);
            QVERIFY(!Box(dialog, "chkDemWin")->isChecked());
        }
        // Whatever an entry of that name holds, it is there.
        QVERIFY(QDir().mkpath(m_config->filePath(QStringLiteral("autostart"))));
        QVERIFY(tamsik::WriteWholeFile(tamsik::ToPath(entryPath()), "?"));
        frmOptions dialog(m_settings);
        QVERIFY(Box(dialog, "chkDemWin")->isChecked());
        QVERIFY(Combo(dialog, "cmbMode")->isEnabled());
        QVERIFY(Find<QLabel>(dialog, "lblMode")->isEnabled());
        // A box that is checked because the entry exists is the starting state, not a change to
        // apply.
        QVERIFY(!dialog.cmdAppliquer()->isEnabled());
    }

    void keepsTheDependentControlsInStepWithTheirBox_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QStringList>("dependents");
        QTest::addColumn<bool>("enabledWhileChecked");
        QTest::newRow("start with the session") << "chkDemWin" << QStringList{"lblMode", "cmbMode"} << true;
        QTest::newRow("notify") << "chkNotify" << QStringList{"txtSon"} << true;
        // The one row that works the other way round: checking "Jamais" disables the delay and its
        // up-down.
        QTest::newRow("never mark read") << "chkNoRead" << QStringList{"txtRead", "UpDown1"} << false;
        // With no dependents, the last column has no effect; the row still checks that the box
        // enables the apply button at each click.
        QTest::newRow("automatic update") << "chkAutoUpdate" << QStringList{} << true;
        QTest::newRow("desktop notifications") << "chkDesktopNotify" << QStringList{} << true;
    }

    void keepsTheDependentControlsInStepWithTheirBox() {
        QFETCH(QString, box);
        QFETCH(QStringList, dependents);
        QFETCH(bool, enabledWhileChecked);
        // The first click on chkNotify then switches it on and the second one off.
        m_settings.notifyNew = false;
        frmOptions dialog(m_settings);
        ShowActive(dialog);
        auto* check = dialog.findChild<QCheckBox*>(box);
        // Two clicks cover both directions and bring the box back to where it started.
        for (int click = 0; click < 2; ++click) {
            const bool wasChecked = check->isChecked();
            Click(check);
            QCOMPARE(check->isChecked(), !wasChecked);
            for (const QString& name : dependents) {
                // Enabled exactly when the box's state equals the column. For chkNoRead the column
                // is false: checked gives true == false, so disabled; unchecked gives false ==
                // false, so enabled.
                QCOMPARE(dialog.findChild<QWidget*>(name)->isEnabled(),
                         check->isChecked() == enabledWhileChecked);
            }
            QVERIFY(dialog.cmdAppliquer()->isEnabled());
            // Applying after each click disables the button again. Otherwise the first click would
            // leave it enabled and the second could go unnoticed.
            Click(dialog.cmdAppliquer());
            QVERIFY(!dialog.cmdAppliquer()->isEnabled());
        }
        // The picture that opens the sound chooser never depends on the box.
        QVERIFY(Find<QToolButton>(dialog, "Image1")->isEnabled());
    }

    void enablesApplyOnAnyChange_data() {
        QTest::addColumn<Edit>("edit");
        // The lambda keeps the two pointers, and the Edit runs long after this function has
        // returned. That works because they point to string literals; a temporary buffer must not
        // be passed here.
        const auto type = [](const char* box, const char* text) {
            return Edit(
                [box, text](frmOptions& dialog) { Retype(Line(dialog, box), QString::fromUtf8(text)); });
        };
        QTest::newRow("sound") << type("txtSon", "/tmp/ding.wav");
        QTest::newRow("delay") << type("txtRead", "7");
        QTest::newRow("server") << type("txtSMTPServer", "mail.example.fr");
        QTest::newRow("port") << type("txtSMTPPort", "2525");
        QTest::newRow("user name") << type("txtSMTPUsername", "zola");
        QTest::newRow("password") << type("txtSMTPPassword", "autre");
        QTest::newRow("sender's name") << type("txtFromName", "Zola");
        QTest::newRow("sender's address") << type("txtFromMail", "zola@example.fr");
        QTest::newRow("start mode") << Edit(
            [](frmOptions& dialog) { ChooseEntry(Combo(dialog, "cmbMode"), 1); });
        QTest::newRow("security") << Edit(
            [](frmOptions& dialog) { ChooseEntry(Combo(dialog, "cmbSMTPSecurity"), 2); });
        QTest::newRow("automatic update")
            << Edit([](frmOptions& dialog) { Click(Box(dialog, "chkAutoUpdate")); });
        QTest::newRow("desktop notifications")
            << Edit([](frmOptions& dialog) { Click(Box(dialog, "chkDesktopNotify")); });
        // Typical() has 3000 ms, shown as "3", so one step up gives "4". A failing QCOMPARE here
        // leaves only the lambda, and the calling test still runs its own last check.
        QTest::newRow("up-down") << Edit([](frmOptions& dialog) {
            Click(Find<tamsik::UpDownButtons>(dialog, "UpDown1")->upButton());
            QCOMPARE(Line(dialog, "txtRead")->text(), QStringLiteral("4"));
        });
    }

    void enablesApplyOnAnyChange() {
        QFETCH(Edit, edit);
        // With the autostart box checked from the start, the mode list can be changed.
        QVERIFY(QDir().mkpath(m_config->filePath(QStringLiteral("autostart"))));
        QVERIFY(tamsik::WriteWholeFile(tamsik::ToPath(entryPath()), "?"));
        frmOptions dialog(m_settings);
        ShowActive(dialog);
        // Checked before the edit, so that the button being enabled afterwards can come only from
        // that edit.
        QVERIFY(!dialog.cmdAppliquer()->isEnabled());
        edit(dialog);
        QVERIFY(dialog.cmdAppliquer()->isEnabled());
    }

    void enablesApplyWhenLeavingAFieldCorrectsIt() {
        // Put there by hand in params.xml: beyond what the field takes.
        m_settings.readTime = 7200000;
        frmOptions dialog(m_settings);
        ShowActive(dialog);
        // The dialog opens on the Général tab, and a box on a hidden page would not receive the
        // focus.
        ShowPageOf(Line(dialog, "txtRead"));
        Line(dialog, "txtRead")->setFocus(Qt::MouseFocusReason);
        QVERIFY(!dialog.cmdAppliquer()->isEnabled());
        // Nothing is typed: leaving the field alone turns 7200 into 3600, and that correction has
        // to count as a change like any other.
        Leave(Line(dialog, "txtRead"));
        QCOMPARE(Line(dialog, "txtRead")->text(), QStringLiteral("3600"));
        QVERIFY(dialog.cmdAppliquer()->isEnabled());
    }

    void correctsANumberFieldWhenItIsLeft_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<SmtpSecurity>("security");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<bool>("byMouse");
        // The settings keep their 3000 ms in these rows, so "3" is the delay in force that
        // replaces text which is no number.
        const auto delay = [](const char* tag, const char* typed, const char* kept, bool byMouse = false) {
            QTest::newRow(tag) << "txtRead" << SmtpSecurity::none << QString::fromUtf8(typed)
                               << QString::fromUtf8(kept) << byMouse;
        };
        delay("delay above 3600", "5000", "3600");
        delay("delay below 0", "-3", "0");
        delay("delay that is no number: the delay in force", "abc", "3");
        delay("delay emptied", "", "3");
        delay("delay with a fraction stays as typed", "2,5", "2,5");
        // The range is checked on the rounded value while the text is kept: 3600,4 rounds to 3600
        // and stays as typed, but 3600,6 rounds to 3601 and is replaced by 3600.
        delay("delay that rounds into the range stays", "3600,4", "3600,4");
        delay("delay that rounds out of the range", "3600,6", "3600");
        delay("delay with a point, no number in French", "2.5", "3");
        delay("delay of 3600", "3600", "3600");
        delay("delay above 3600, left with the mouse", "4000", "3600", true);
        const auto port = [](const char* tag, SmtpSecurity security, const char* typed, const char* kept,
                             bool byMouse = false) {
            QTest::newRow(tag) << "txtSMTPPort" << security << QString::fromLatin1(typed)
                               << QString::fromLatin1(kept) << byMouse;
        };
        port("port that is no number", SmtpSecurity::none, "abc", "25");
        port("port below 0", SmtpSecurity::none, "-1", "0");
        port("port above 65535", SmtpSecurity::none, "70000", "65535");
        port("port within the range", SmtpSecurity::none, "40000", "40000");
        port("port emptied", SmtpSecurity::none, "", "25");
        // The stored port is still 25 in this row, yet 587 is expected: text that is no number
        // gives way to the usual port of the chosen security, not to the port in force.
        port("port that is no number, STARTTLS", SmtpSecurity::startTls, "abc", "587");
        port("port that is no number, SSL", SmtpSecurity::ssl, "x", "465");
        port("port that is no number, left with the mouse", SmtpSecurity::none, "abc", "25", true);
    }

    void correctsANumberFieldWhenItIsLeft() {
        QFETCH(QString, field);
        QFETCH(SmtpSecurity, security);
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QFETCH(bool, byMouse);
        // The port is left at 25 on purpose of the rows above, even where the security has another
        // usual port.
        m_settings.smtpSecurity = security;
        frmOptions dialog(m_settings);
        ShowActive(dialog);
        auto* box = dialog.findChild<QLineEdit*>(field);
        Retype(box, typed);
        // The box takes any text while it is being typed; nothing is refused or corrected before
        // the field is left.
        QCOMPARE(box->text(), typed);
        if (byMouse) {
            ClickAway(box);
        } else {
            Leave(box);
        }
        // In rows where the typed text is kept, the last comparison would pass without the box
        // being left, so the loss of focus is checked on its own.
        QVERIFY(!box->hasFocus());
        QCOMPARE(box->text(), kept);
    }

    void followsTheSecurityWithItsUsualPort_data() {
        QTest::addColumn<int>("port");
        QTest::addColumn<SmtpSecurity>("from");
        QTest::addColumn<SmtpSecurity>("to");
        QTest::addColumn<QString>("shown");
        QTest::newRow("none to SSL") << 25 << SmtpSecurity::none << SmtpSecurity::ssl << "465";
        QTest::newRow("none to STARTTLS") << 25 << SmtpSecurity::none << SmtpSecurity::startTls << "587";
        QTest::newRow("SSL to none") << 465 << SmtpSecurity::ssl << SmtpSecurity::none << "25";
        QTest::newRow("STARTTLS to SSL") << 587 << SmtpSecurity::startTls << SmtpSecurity::ssl << "465";
        // 2525 is not the usual port of the security being left, so it is taken as the user's
        // choice and no switch replaces it.
        QTest::newRow("a port of the user's own stays")
            << 2525 << SmtpSecurity::none << SmtpSecurity::ssl << "2525";
    }

    void followsTheSecurityWithItsUsualPort() {
        QFETCH(int, port);
        QFETCH(SmtpSecurity, from);
        QFETCH(SmtpSecurity, to);
        QFETCH(QString, shown);
        m_settings.smtpPort = port;
        m_settings.smtpSecurity = from;
        frmOptions dialog(m_settings);
        ShowActive(dialog);
        // Opening leaves the port alone; only the switch of security below may change it.
        QCOMPARE(Line(dialog, "txtSMTPPort")->text(), QString::number(port));
        QComboBox* securities = Combo(dialog, "cmbSMTPSecurity");
        // The caption is looked up in the list, so the row does not depend on the order of the
        // entries. It has to be found, as ChooseEntry needs a valid index.
        ChooseEntry(securities, securities->findText(SecurityCaption(to)));
        QCOMPARE(Line(dialog, "txtSMTPPort")->text(), shown);
        Click(dialog.cmdAppliquer());
        // The new port must reach the settings as well as the box, although the user never typed
        // it.
        QCOMPARE(m_settings.smtpSecurity, to);
        QCOMPARE(m_settings.smtpPort, shown.toInt());
    }

    void appliesEveryFieldToTheSettingsAndStaysOpen() {
        // Starting with notifications off means one click turns them on, which also enables txtSon
        // for the typing that follows.
        m_settings.notifyNew = false;
        // A copy, because the dialog writes into m_settings itself.
        const Settings opened = m_settings;
        frmOptions dialog(m_settings);
        ShowActive(dialog);
        Click(Box(dialog, "chkNotify"));
        Retype(Line(dialog, "txtSon"), QStringLiteral("/home/émile/ding.wav"));
        Retype(Line(dialog, "txtRead"), QStringLiteral("12"));
        Click(Box(dialog, "chkAutoUpdate"));
        Click(Box(dialog, "chkDesktopNotify"));
        // Must come before the mode is chosen: cmbMode is disabled until this box is checked, and
        // a disabled list ignores the keys of ChooseEntry.
        Click(Box(dialog, "chkDemWin"));
        ChooseEntry(Combo(dialog, "cmbMode"), 1);
        Retype(Line(dialog, "txtSMTPServer"), QStringLiteral("mail.example.org"));
        // Must come before the port is typed, since choosing STARTTLS turns the port 25 into 587.
        ChooseEntry(Combo(dialog, "cmbSMTPSecurity"), 1);
        Retype(Line(dialog, "txtSMTPPort"), QStringLiteral("40000"));
        Retype(Line(dialog, "txtSMTPUsername"), QStringLiteral("zola@example.org"));
        Retype(Line(dialog, "txtSMTPPassword"), QStringLiteral("J'accuse"));
        Retype(Line(dialog, "txtFromName"), QStringLiteral("Zola"));
        Retype(Line(dialog, "txtFromMail"), QStringLiteral("zola@example.org"));
        QVERIFY2(Edited(m_settings) == Edited(opened), "nothing before Appliquer");

        Click(dialog.cmdAppliquer());
        QVERIFY(!dialog.cmdAppliquer()->isEnabled());
        QVERIFY(dialog.isVisible());
        QCOMPARE(m_settings.notifyNew, true);
        QCOMPARE(m_settings.soundPath, std::string("/home/émile/ding.wav"));
        // 12 seconds typed, stored in milliseconds.
        QCOMPARE(m_settings.readTime, 12000);
        QCOMPARE(m_settings.autoUpdate, true);
        QCOMPARE(m_settings.desktopNotify, true);
        QCOMPARE(m_settings.startMode, std::string("Minimisé"));
        QCOMPARE(m_settings.smtpServer, std::string("mail.example.org"));
        QCOMPARE(m_settings.smtpPort, 40000);
        QCOMPARE(m_settings.smtpSecurity, SmtpSecurity::startTls);
        QCOMPARE(m_settings.smtpUsername, std::string("zola@example.org"));
        QCOMPARE(m_settings.smtpPassword, std::string("J'accuse"));
        QCOMPARE(m_settings.fromName, std::string("Zola"));
        QCOMPARE(m_settings.fromMail, std::string("zola@example.org"));
        QVERIFY(QFile::exists(entryPath()));

        // Again, in the same opening.
        Retype(Line(dialog, "txtSMTPServer"), QStringLiteral("relais.example.org"));
        // After an apply the dialog has to notice further changes, measured from the values just
        // applied.
        QVERIFY(dialog.cmdAppliquer()->isEnabled());
        Click(dialog.cmdAppliquer());
        QVERIFY(!dialog.cmdAppliquer()->isEnabled());
        QCOMPARE(m_settings.smtpServer, std::string("relais.example.org"));
    }

    // The sign carries the "Jamais" box and the size carries the delay, rounded to whole seconds:
    // before -5000 and unchecked gives 5000, before 3000 and checked gives -3000.
    void storesTheReadDelayInMillisecondsWithItsSign_data() {
        QTest::addColumn<int>("before");
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<int>("after");
        // A change elsewhere, needed to enable the apply button while the delay field stays
        // untouched. The stored delay is nevertheless rewritten in whole seconds.
        const Edit otherChange = [](frmOptions& dialog) { Click(Box(dialog, "chkAutoUpdate")); };
        const auto typeDelay = [](const char* text) {
            return Edit(
                [text](frmOptions& dialog) { Retype(Line(dialog, "txtRead"), QString::fromLatin1(text)); });
        };
        QTest::newRow("never unchecked keeps the delay last chosen")
            << -5000 << Edit([](frmOptions& dialog) { Click(Box(dialog, "chkNoRead")); }) << 5000;
        QTest::newRow("never checked")
            << 3000 << Edit([](frmOptions& dialog) { Click(Box(dialog, "chkNoRead")); }) << -3000;
        // The pair of halves pins down the rounding: 2.5 gives 2 and 3.5 gives 4. Rounding halves
        // up would give 3 here, and rounding them down would give 3 in the next row.
        QTest::newRow("2.5 s rounds to the even 2") << 2500 << otherChange << 2000;
        QTest::newRow("3.5 s rounds to the even 4") << 3500 << otherChange << 4000;
        QTest::newRow("a fraction typed") << 3000 << typeDelay("7,6") << 8000;
        QTest::newRow("words are the delay in force") << 3000 << typeDelay("abc") << 3000;
        QTest::newRow("beyond 3600 s") << 3000 << typeDelay("5000") << 3600000;
        // Zero has no sign, so "never" is lost when the delay is 0: the negated value is still 0,
        // which reads as "at once" at the next opening.
        QTest::newRow("never with no delay cannot be told from at once")
            << 3000 << Edit([](frmOptions& dialog) {
                   // The delay is typed first, because checking the box disables the field.
                   Retype(Line(dialog, "txtRead"), QStringLiteral("0"));
                   Click(Box(dialog, "chkNoRead"));
               })
            << 0;
    }

    void storesTheReadDelayInMillisecondsWithItsSign() {
        QFETCH(int, before);
        QFETCH(Edit, edit);
        QFETCH(int, after);
        m_settings.readTime = before;
        frmOptions dialog(m_settings);
        ShowActive(dialog);
        edit(dialog);
        Click(dialog.cmdAppliquer());
        QCOMPARE(m_settings.readTime, after);
    }

    // Each row changes one field; the number of the other keeps the value of Typical(), 3000 ms or
    // port 25.
    void appliesTheCorrectedNumbersOnEnterInTheField_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("corrected");
        QTest::addColumn<int>("readTime");
        QTest::addColumn<int>("port");
        QTest::newRow("delay that is no number") << "txtRead"
                                                 << "abc"
                                                 << "3" << 3000 << 25;
        QTest::newRow("delay above the range") << "txtRead"
                                               << "5000"
                                               << "3600" << 3600000 << 25;
        QTest::newRow("port above the range") << "txtSMTPPort"
                                              << "70000"
                                              << "65535" << 3000 << 65535;
    }

    void appliesTheCorrectedNumbersOnEnterInTheField() {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, corrected);
        QFETCH(int, readTime);
        QFETCH(int, port);
        frmOptions dialog(m_settings);
        ShowActive(dialog);
        auto* box = dialog.findChild<QLineEdit*>(field);
        Retype(box, typed);
        // Enter reaches the default button while the field is still being edited, so the
        // correction cannot wait for the field to be left.
        QTest::keyClick(box, Qt::Key_Return);
        // The focus has stayed in the box, which shows that the corrected text comes from
        // applying.
        QVERIFY(box->hasFocus());
        QCOMPARE(box->text(), corrected);
        QCOMPARE(m_settings.readTime, readTime);
        QCOMPARE(m_settings.smtpPort, port);
        QVERIFY(!dialog.cmdAppliquer()->isEnabled());
        // Enter applies but does not close the dialog.
        QVERIFY(dialog.isVisible());
    }

    void enterDoesNothingWhileThereIsNothingToApply() {
        frmOptions dialog(m_settings);
        ShowActive(dialog);
        Retype(Line(dialog, "txtSMTPServer"), QStringLiteral("smtp.example.fr"));
        // Applies the retyped text, so that the button is disabled when Enter is pressed below.
        Click(dialog.cmdAppliquer());
        // Makes an apply visible: it would write the "smtp.example.fr" of the box over this text.
        m_settings.smtpServer = "changed meanwhile";
        Line(dialog, "txtSMTPServer")->setFocus(Qt::MouseFocusReason);
        // Key_Enter is the key of the numeric keypad; the test of the corrected numbers sends
        // Key_Return, so both keys are covered.
        QTest::keyClick(Line(dialog, "txtSMTPServer"), Qt::Key_Enter);
        QVERIFY(dialog.isVisible());
        QCOMPARE(m_settings.smtpServer, std::string("changed meanwhile"));
    }

    // Three ways out that all have to discard: the button, the Escape key and closing the window.
    void closesWithoutApplyingWhatWasNotApplied_data() {
        QTest::addColumn<Edit>("close");
        QTest::newRow("Fermer") << Edit([](frmOptions& dialog) { Click(dialog.cmdFermer()); });
        QTest::newRow("Escape") << Edit(
            [](frmOptions& dialog) { QTest::keyClick(Line(dialog, "txtSMTPPort"), Qt::Key_Escape); });
        QTest::newRow("close box") << Edit([](frmOptions& dialog) { QVERIFY(dialog.close()); });
    }

    void closesWithoutApplyingWhatWasNotApplied() {
        QFETCH(Edit, close);
        frmOptions dialog(m_settings);
        ShowActive(dialog);
        Click(Box(dialog, "chkNotify"));
        Retype(Line(dialog, "txtSon"), QStringLiteral("/tmp/autre.wav"));
        Click(Box(dialog, "chkDemWin"));
        Click(Box(dialog, "chkDesktopNotify"));
        Click(Box(dialog, "chkNoRead"));
        ChooseEntry(Combo(dialog, "cmbSMTPSecurity"), 2);
        Retype(Line(dialog, "txtSMTPPassword"), QStringLiteral("autre"));
        // Out of range and still being edited when the dialog closes, so a correction made while
        // closing must not reach the settings either.
        Retype(Line(dialog, "txtSMTPPort"), QStringLiteral("70000"));
        close(dialog);
        QTRY_VERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), static_cast<int>(QDialog::Rejected));
        // init() filled m_settings from Typical(), so a new copy of it is the state before the
        // dialog opened.
        QVERIFY(Edited(m_settings) == Edited(Typical()));
        QVERIFY(!QFile::exists(entryPath()));
    }

    void writesTheAutostartEntryOnApplyAndRemovesItWhenUnchecked() {
        frmOptions dialog(m_settings);
        ShowActive(dialog);
        Click(Box(dialog, "chkDemWin"));
        QVERIFY2(!QFile::exists(entryPath()), "not before Appliquer");
        Click(dialog.cmdAppliquer());
        // The entry has to start the running program, which here is the test executable itself.
        const std::filesystem::path executable = tamsik::ToPath(QCoreApplication::applicationFilePath());
        // Compares the whole file, byte for byte, with the text the support code builds for that
        // path.
        QCOMPARE(FileBytes(entryPath()), QByteArray::fromStdString(tamsik::AutostartEntryText(executable)));
        // Unchecking shows its effect on the disk only after the next apply, just as checking
        // does.
        Click(Box(dialog, "chkDemWin"));
        Click(dialog.cmdAppliquer());
        QVERIFY(!QFile::exists(entryPath()));
    }

    void leavesTheAutostartEntryAloneWhileTheBoxAgreesWithIt() {
        QVERIFY(QDir().mkpath(m_config->filePath(QStringLiteral("autostart"))));
        QVERIFY(tamsik::WriteWholeFile(tamsik::ToPath(entryPath()), "written by hand"));
        frmOptions dialog(m_settings);
        ShowActive(dialog);
        // An unrelated change enables the apply button while the autostart box stays as it was, so
        // applying has no reason to touch the entry.
        Click(Box(dialog, "chkAutoUpdate"));
        Click(dialog.cmdAppliquer());
        // If applying rewrote the entry each time the box is checked, the text written by hand
        // would be lost here.
        QCOMPARE(FileBytes(entryPath()), QByteArray("written by hand"));
        // Removed behind the dialog's back: the box still agrees with what the dialog last saw.
        QVERIFY(QFile::remove(entryPath()));
        Click(Box(dialog, "chkAutoUpdate"));
        Click(dialog.cmdAppliquer());
        // Applying compares the box with the state the dialog remembers, not with the disk, so the
        // entry is not created again.
        QVERIFY(!QFile::exists(entryPath()));
    }

    void reportsNothingWhenTheAutostartEntryCannotBeWritten() {
        // A file where the autostart directory should be.
        QVERIFY(tamsik::WriteWholeFile(tamsik::ToPath(m_config->filePath(QStringLiteral("autostart"))), "x"));
        {
            frmOptions dialog(m_settings);
            ShowActive(dialog);
            Click(Box(dialog, "chkDemWin"));
            Click(dialog.cmdAppliquer());
            QVERIFY(dialog.isVisible());
            QVERIFY2(Box(dialog, "chkDemWin")->isChecked(), "the box keeps what the user chose");
            // A message box would be the active modal widget; none is allowed besides the dialog
            // itself.
            QVERIFY(QApplication::activeModalWidget() == nullptr ||
                    QApplication::activeModalWidget() == &dialog);
        }
        // A new dialog reads the disk, where no entry could be created, so the box is off again
        // and shows the real state.
        frmOptions reopened(m_settings);
        QVERIFY(!Box(reopened, "chkDemWin")->isChecked());
    }

    void putsTheChosenSoundIntoTheSoundBox_data() {
        QTest::addColumn<bool>("notify");
        QTest::addColumn<bool>("accept");
        QTest::newRow("chosen") << true << true;
        // The chooser's button stays usable while notifications are off, and the chosen path lands
        // in the disabled box.
        QTest::newRow("chosen while the sound box is disabled") << false << true;
        QTest::newRow("cancelled") << true << false;
    }

    void putsTheChosenSoundIntoTheSoundBox() {
        QFETCH(bool, notify);
        QFETCH(bool, accept);
        QTemporaryDir sounds;
        QVERIFY(sounds.isValid());
        // The blank in the name checks that the path comes through whole.
        const QString chosen = sounds.filePath(QStringLiteral("ding dong.wav"));
        QVERIFY(tamsik::WriteWholeFile(tamsik::ToPath(chosen), "RIFF"));
        m_settings.notifyNew = notify;
        frmOptions dialog(m_settings);
        ShowActive(dialog);
        // This placeholder stays if the chooser never opens. It would pass the count of one
        // filter, but not the check that the filter ends in "(*)".
        QStringList filters{QStringLiteral("<not asked>")};
        // Set up before the click, because the result is compared right after the click returns,
        // and the chooser has to be answered by then.
        tamsik::test::DialogAnswerer<QFileDialog> answerer({[&](QFileDialog& chooser) {
            QCOMPARE(chooser.objectName(), QStringLiteral("dlgSound"));
            QCOMPARE(chooser.acceptMode(), QFileDialog::AcceptOpen);
            filters = chooser.nameFilters();
            // When cancelling, the handler enters no name, and the sound path from Typical() must
            // stay in the box.
            if (accept) {
                tamsik::test::TypeFileName(chooser, chosen);
            }
        }});
        Click(Find<QToolButton>(dialog, "Image1"));
        QCOMPARE(answerer.openings(), 1);
        QCOMPARE(filters.size(), 1);
        QVERIFY2(filters.constFirst().endsWith(QLatin1String("(*)")), qPrintable(filters.constFirst()));
        QCOMPARE(Line(dialog, "txtSon")->text(),
                 accept ? chosen : QStringLiteral("/usr/share/sons/notify.wav"));
        // A cancelled chooser is not a change, so the apply button stays disabled.
        QCOMPARE(dialog.cmdAppliquer()->isEnabled(), accept);
    }

    void placesTheTabsAndButtonsAsTheWindowIsResized_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("roomy") << QSize(600, 420);
        QTest::newRow("narrow") << QSize(120, 300);
        QTest::newRow("lower than the buttons") << QSize(300, 20);
    }

    // The expected places are computed from the real button sizes, which depend on style and font,
    // so no button size is written into the rows.
    void placesTheTabsAndButtonsAsTheWindowIsResized() {
        QFETCH(QSize, size);
        frmOptions dialog(m_settings);
        ShowActive(dialog);
        dialog.resize(size);
        // The window system may carry out a resize later, hence the wait before any geometry is
        // read.
        QTRY_COMPARE(dialog.size(), size);
        const QPushButton* appliquer = dialog.cmdAppliquer();
        const QPushButton* fermer = dialog.cmdFermer();
        const QRect tabs = dialog.tstrOpt()->geometry();
        QCOMPARE(tabs.topLeft(), QPoint(5, 5));
        QCOMPARE(tabs.width(), size.width() - 10);
        // The tabs start 5 from the top and the button row takes its own height plus 10. With
        // buttons 25 high in a window of 420, the tabs get 380. A window of 20 would give a
        // negative height, held at 0.
        QCOMPARE(tabs.height(), std::max(0, size.height() - fermer->height() - 15));
        // The close button sits 10 from the right edge but never closer to the left than the other
        // button with a gap of 10 on both sides. With both 80 wide, a window of 600 gives 510, and
        // one of 120 gives 100 instead of 30.
        const int fermerLeft = std::max(20 + appliquer->width(), size.width() - fermer->width() - 10);
        QCOMPARE(fermer->pos(), QPoint(fermerLeft, tabs.height() + 10));
        // Continues the example: 510 - 80 - 10 puts the apply button at 420, and in the narrow
        // window 100 - 80 - 10 leaves it at 10.
        QCOMPARE(appliquer->pos(),
                 QPoint(std::max(10, fermerLeft - appliquer->width() - 10), tabs.height() + 10));
    }

    void opensModallyCentredOnTheMainWindowThroughTheMenuCommand() {
        QWidget owner;
        owner.setGeometry(60, 80, 900, 700);
        owner.show();
        // The frame around the owner has its final size only once the window is on screen, and the
        // centring below is measured on frames.
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        // Both flags start false and are set inside the handler, so the checks after the call fail
        // if the dialog never opened.
        bool centred = false;
        bool modal = false;
        tamsik::test::DialogAnswerer<frmOptions> answerer({[&](frmOptions& dialog) {
            modal = dialog.isModal() && dialog.parentWidget() == &owner;
            const QRect frame = dialog.frameGeometry();
            const QRect main = owner.frameGeometry();
            // The same whole-number halving on both axes, so an odd difference in size is rounded
            // the same way here as in the position compared.
            centred = frame.left() == main.left() + (main.width() - frame.width()) / 2 &&
                      frame.top() == main.top() + (main.height() - frame.height()) / 2;
            Retype(Line(dialog, "txtFromName"), QStringLiteral("Nana"));
            Click(dialog.cmdAppliquer());
            // Typed after the apply and then closed over, so "Nana" must remain in the settings.
            Retype(Line(dialog, "txtFromName"), QStringLiteral("not applied"));
            Click(dialog.cmdFermer());
        }});
        tamsik::ShowOptionsDialog(owner, m_settings);
        QCOMPARE(answerer.openings(), 1);
        QVERIFY(modal);
        QVERIFY(centred);
        QCOMPARE(m_settings.fromName, std::string("Nana"));
    }

    void changesNoFileButTheAutostartEntryUntilShutdown() {
        QTemporaryDir data;
        QVERIFY(data.isValid());
        const std::filesystem::path params = tamsik::ToPath(data.filePath(QStringLiteral("params.xml")));
        // The directory is new, so there is no params.xml to read at this point. The listing
        // further down expects the file, which means that loading has to create it.
        std::optional<Settings> loaded = tamsik::LoadParams(params, "/sons/notify.wav");
        QVERIFY(loaded.has_value());
        const QByteArray before = FileBytes(tamsik::ToQString(params));
        {
            // Works on the loaded settings rather than m_settings, as the values are saved back to
            // params.xml at the end.
            frmOptions dialog(*loaded);
            ShowActive(dialog);
            Retype(Line(dialog, "txtSMTPServer"), QStringLiteral("relais.example.fr"));
            Click(Box(dialog, "chkNoRead"));
            Click(Box(dialog, "chkDemWin"));
            Click(Box(dialog, "chkDesktopNotify"));
            Click(dialog.cmdAppliquer());
            Click(dialog.cmdFermer());
        }
        QCOMPARE(loaded->smtpServer, std::string("relais.example.fr"));
        QCOMPARE(loaded->readTime, -3000);
        QVERIFY(loaded->desktopNotify);
        // Applying changes the Settings object in memory; the parameter file must keep its bytes
        // until SaveParams is called.
        QCOMPARE(FileBytes(tamsik::ToQString(params)), before);
        // Hidden files are listed too, so a temporary or backup file left beside params.xml would
        // show up.
        QCOMPARE(QDir(data.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"params.xml"});
        QVERIFY(QFile::exists(entryPath()));

        // At shutdown the applied values reach the file.
        QVERIFY(tamsik::SaveParams(params, *loaded));
        const std::optional<Settings> reread = tamsik::LoadParams(params, "/sons/notify.wav");
        QVERIFY(reread.has_value());
        QCOMPARE(reread->smtpServer, std::string("relais.example.fr"));
        // The negative sign, which stands for "Jamais", has to survive writing and reading the
        // file.
        QCOMPARE(reread->readTime, -3000);
        QVERIFY(reread->desktopNotify);
    }

private:
    // The entry is named after the running executable without its last extension: a program called
    // OptionsDialogTest gives autostart/OptionsDialogTest.desktop. It must match the name the
    // dialog uses, and m_config must be set, so it is valid between init() and cleanup().
    QString entryPath() const {
        return m_config->filePath(
            QStringLiteral("autostart/%1.desktop")
                .arg(QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName()));
    }

    // Lives as long as the test object and contains the directories of all runs of init(). It is
    // declared before m_config, so it is destroyed after it.
    QTemporaryDir m_run;
    std::unique_ptr<QTemporaryDir> m_config;
    // The dialogs write into this object, so it has to outlive them; as a member it does, since
    // they are locals of the test functions.
    Settings m_settings;
};

// The macro supplies main() with the application object that widgets need. The moc include has to
// follow the class, because a Q_OBJECT class defined in a .cpp file gets its meta-object code from
// there.
QTEST_MAIN(OptionsDialogTest)
#include "OptionsDialogTest.moc"
