/*
 * Drives the tray form, the Help commands and the about box around a real main window. Before each
 * row init builds settings, window and tray in that order, and cleanup takes the tray down before
 * the window it was built on. The tests run without a system tray, so they emit the tray form's
 * mouse signals themselves and trigger its menu items directly. Commands go through a
 * CommandDispatch, and OpenedAddresses catches the addresses they would open in the desktop.
 */
#include <memory>

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/core/Settings.h"
#include "app/ui/DataDirectoryInstaller.h"
#include "app/ui/Help.h"
#include "app/ui/MakerPages.h"
#include "app/ui/frmAbout.h"
#include "app/ui/frmPrinc.h"
#include "app/ui/frmSysTray.h"
#include "support/core/InstallationSettings.h"
#include "support/ui/CommandDispatch.h"
#include "support/ui/DialogPlacement.h"

using tamsik::CentredOn;
using tamsik::CommandDispatch;
using tamsik::frmAbout;
using tamsik::frmPrinc;
using tamsik::frmSysTray;
using tamsik::InstallationSettings;
using tamsik::MainWindowTray;
using tamsik::MakerPage;
using tamsik::Settings;

namespace {

// Records what the program hands to the desktop instead of letting the desktop open it.
class OpenedAddresses : public QObject {
    Q_OBJECT
public:
    // URL handlers belong to the whole process, so only one such object should exist at a time.
    // The slot is found by its name in the string: renaming it without changing the string still
    // compiles, but nothing would be recorded.
    OpenedAddresses() {
        for (const char* scheme : kSchemes) {
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "record");
        }
    }
    // Gives the schemes back to the desktop, so that addresses are caught exactly as long as the
    // object lives.
    ~OpenedAddresses() override {
        for (const char* scheme : kSchemes) {
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
        }
    }

    // In the order they were opened. Qt calls the handler from within openUrl, so tests can
    // compare the list right after the command, without waiting.
    QList<QUrl> opened;

public slots:
    void record(const QUrl& address) { opened.append(address); }

private:
    // An address with a scheme not listed here would go to the real desktop during the test.
    static constexpr const char* kSchemes[] = {"http", "https", "file"};
};

// The invented host shows that an address was built from the installation settings and not from a
// fixed name.
InstallationSettings TestInstallation() {
    InstallationSettings installation;
    installation.makerHost = "maker.test";
    return installation;
}

// Column widths are filled in from the program's defaults; everything else is as Settings starts
// out.
Settings DefaultSettings() {
    Settings settings;
    settings.columnWidth = Settings::defaultColumnWidth;
    return settings;
}

} // namespace

// The tray icon with its menu, the Help menu's commands and the about box.
class TrayAndHelpTest : public QObject {
    Q_OBJECT

private slots:
    // The settings are assigned anew, so that nothing one test changes reaches the next. The
    // window is not shown here: tests that need it on screen show it themselves, and the others
    // use it as a window hidden since the start.
    void init() {
        m_settings = DefaultSettings();
        m_window = std::make_unique<frmPrinc>(m_settings);
        m_window->setGeometry(100, 120, 900, 700);
        m_tray = std::make_unique<MainWindowTray>(*m_window);
        // Makes the form that trayForm returns, even where the desktop has no tray to put an icon
        // in.
        m_tray->SetTrayIcon(true);
    }

    // The tray was built on a reference to the window, so it has to go first.
    void cleanup() {
        m_tray.reset();
        m_window.reset();
    }

    void theTrayMenuOffersOpenInBoldThenASeparatorThenQuit() {
        const frmSysTray* form = m_tray->trayForm();
        QVERIFY(form != nullptr);
        QCOMPARE(form->objectName(), QStringLiteral("frmSysTray"));
        QCOMPARE(form->mnuPopup()->objectName(), QStringLiteral("mnuPopup"));
        QCOMPARE(form->mnuPopup()->title(), QStringLiteral("&Popup"));

        // The menu as expected, top to bottom. The separator has neither caption nor key but
        // counts as an item, which puts Quitter at index 2.
        const struct {
            const char* caption;
            const char* key;
            bool separator;
            bool bold;
        } rows[] = {
            {"&Ouvrir", "ouvrir", false, true},
            {"", "", true, false},
            {"&Quitter", "quitter", false, false},
        };
        const QList<QAction*> items = form->mnuPopup()->actions();
        QCOMPARE(items.size(), 3);
        for (int index = 0; index < 3; ++index) {
            const auto& row = rows[index];
            QAction* item = items.at(index);
            // The form's own numbering must agree with the order in the menu, since clicks are
            // reported by index.
            QCOMPARE(form->menuItem(index), item);
            QCOMPARE(item->text(), QString::fromUtf8(row.caption));
            QCOMPARE(item->data().toString(), QString::fromLatin1(row.key));
            QCOMPARE(item->isSeparator(), row.separator);
            QCOMPARE(item->font().bold(), row.bold);
            QVERIFY(item->isVisible());
        }
        // The key serves as object name too; the tests below find the items by it.
        QCOMPARE(form->mnuPopup()->findChild<QAction*>("ouvrir"), items.at(0));
        QCOMPARE(form->mnuPopup()->findChild<QAction*>("quitter"), items.at(2));
        QCOMPARE(form->mnuPopup()->defaultAction(), items.at(0));
        QCOMPARE(form->DefaultMenuIndex(), 0);
        QCOMPARE(form->ToolTip(), QStringLiteral("Tamsik 3.1"));
    }

    // The totals are reported one after the other, and the tip is the one expected after the last.
    void theTooltipNamesTheUnreadItemsOfEverySubscription_data() {
        QTest::addColumn<QList<int>>("totals");
        QTest::addColumn<QString>("tip");
        QTest::newRow("none") << QList<int>{0} << "Tamsik 3.1";
        QTest::newRow("some") << QList<int>{12} << "Tamsik 3.1 \u2014 12 messages non lus";
        // Going from 3 back to 0 must remove the count altogether, not show a zero.
        QTest::newRow("down to none") << QList<int>{3, 0} << "Tamsik 3.1";
        QTest::newRow("up from none") << QList<int>{0, 1} << "Tamsik 3.1 \u2014 1 messages non lus";
    }

    void theTooltipNamesTheUnreadItemsOfEverySubscription() {
        QFETCH(QList<int>, totals);
        QFETCH(QString, tip);
        for (const int total : totals) {
            m_tray->ShowUnreadTotal(total);
        }
        QCOMPARE(m_tray->trayForm()->ToolTip(), tip);
        // An icon made again, as at the next start of the tray, says the same.
        m_tray->SetTrayIcon(false);
        // Makes a new form, which has to get the last total without another call to
        // ShowUnreadTotal.
        m_tray->SetTrayIcon(true);
        QCOMPARE(m_tray->trayForm()->ToolTip(), tip);
    }

    void theTrayShowsOurDrawingOrElseTheMainWindowsIcon() {
        const QIcon icon = m_tray->trayForm()->IconHandle();
        QVERIFY(!icon.isNull());
        // The expected icon depends on whether the drawing is among the program's resources. QIcon
        // has no comparison of its own, so the rendered pixels are compared.
        if (QFile::exists(QStringLiteral(":/icons/tamsik.svg"))) {
            QCOMPARE(icon.pixmap(32).toImage(),
                     QIcon(QStringLiteral(":/icons/tamsik.svg")).pixmap(32).toImage());
        } else {
            // Plain red can hardly come from anywhere but the window's icon set here.
            QPixmap picture(16, 16);
            picture.fill(Qt::red);
            m_window->setWindowIcon(QIcon(picture));
            QCOMPARE(tamsik::TrayIconFor(*m_window).pixmap(16).toImage(), picture.toImage());
        }
    }

    void eachItemAddedTakesTheNextIndexAndTheLastDefaultWins() {
        frmSysTray form;
        // -1 means that no item has been made the default yet.
        QCOMPARE(form.DefaultMenuIndex(), -1);
        QCOMPARE(form.AddMenuItem(QStringLiteral("Un"), QStringLiteral("un"), false), 0);
        QCOMPARE(form.AddMenuItem(QStringLiteral("Deux"), QStringLiteral("deux"), true), 1);
        // A caption of "-" makes a separator. It uses up index 2 all the same, so the next item
        // gets 3.
        QCOMPARE(form.AddMenuItem(QStringLiteral("-"), QString(), false), 2);
        QCOMPARE(form.AddMenuItem(QStringLiteral("Quatre"), QStringLiteral("quatre"), true), 3);
        // Items 1 and 3 were both added as default; the later one replaces the earlier, in the
        // form and in the menu alike.
        QCOMPARE(form.DefaultMenuIndex(), 3);
        QCOMPARE(form.mnuPopup()->defaultAction(), form.menuItem(3));
        QVERIFY(form.menuItem(2)->isSeparator());
        // An index just past the last item gives null instead of failing.
        QCOMPARE(form.menuItem(4), nullptr);
    }

    void aClickOnAMenuItemReportsItsIndexAndKey() {
        frmSysTray* form = m_tray->trayForm();
        QSignalSpy clicks(form, &frmSysTray::MenuClick);
        // Index 2 and not 1, because the separator between the two commands is counted.
        form->menuItem(2)->trigger();
        QCOMPARE(clicks.size(), 1);
        QCOMPARE(clicks.first().at(0).toInt(), 2);
        QCOMPARE(clicks.first().at(1).toString(), QStringLiteral("quitter"));
    }

    void withoutATrayNoIconIsMadeAndMinimisingKeepsTheWindowMinimised() {
        // A condition on the platform the test runs on: on a desktop with a tray it stops here.
        QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
        QVERIFY(!m_tray->hasTrayIcon());
        // The form exists, as init asked for it, but holds no icon. A window hidden now would
        // leave the user nothing to click to get it back.
        QVERIFY(!m_tray->trayForm()->hasIcon());

        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        m_window->showMinimized();
        QTRY_VERIFY(m_window->isMinimized());
        // The frame hides a minimised window on the next turn of the event loop when it may.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        // Checked only after the event loop has turned, because a window about to be hidden is
        // still visible right after it is minimised.
        QVERIFY(m_window->isVisible());
        QVERIFY(m_window->isMinimized());
    }

    void aFrameToldItHasATrayHidesWhenMinimised() {
        // The opposite case, so that the one above cannot pass for a frame that never hides.
        m_window->setHidesWhenMinimised(true);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        m_window->showMinimized();
        // Retried, since the hiding is put off to a later turn of the event loop.
        QTRY_VERIFY(!m_window->isVisible());
    }

    void removingTheTrayIconLetsMinimisingMinimiseAgain() {
        // Set by hand, as no tray has turned it on here. Without this the window would stay
        // visible anyway and the removal below would prove nothing.
        m_window->setHidesWhenMinimised(true);
        m_tray->SetTrayIcon(false);
        // Removing the icon deletes the whole form, menu included, so a pointer from trayForm must
        // not be kept across this call.
        QCOMPARE(m_tray->trayForm(), nullptr);
        QVERIFY(!m_tray->hasTrayIcon());
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        m_window->showMinimized();
        QTRY_VERIFY(m_window->isMinimized());
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QVERIFY(m_window->isVisible());
    }

    void openAndDoubleClicksBringTheWindowBackFromEveryHiddenState_data() {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("gesture");
        // Every state is paired with every gesture, which makes nine rows, named for instance
        // "minimised, Ouvrir".
        for (const char* state : {"hidden at start", "minimised", "minimised and hidden"}) {
            for (const char* gesture : {"Ouvrir", "left double-click", "right double-click"}) {
                QTest::addRow("%s, %s", state, gesture) << state << gesture;
            }
        }
    }

    void openAndDoubleClicksBringTheWindowBackFromEveryHiddenState() {
        QFETCH(QString, state);
        QFETCH(QString, gesture);
        // A window that init has only built is already in the "hidden at start" state, so nothing
        // is done for it.
        if (state != QLatin1String("hidden at start")) {
            m_window->show();
            QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
            m_window->showMinimized();
            QTRY_VERIFY(m_window->isMinimized());
            if (state == QLatin1String("minimised and hidden")) {
                // Now both minimised and hidden: showing it again is not enough, the minimised
                // state has to be cleared too.
                m_window->hide();
            }
        }
        // Makes sure that the window really is away, or the gesture would have nothing to bring
        // back.
        QVERIFY(!m_window->isVisible() || m_window->isMinimized());

        frmSysTray* form = m_tray->trayForm();
        if (gesture == QLatin1String("Ouvrir")) {
            form->mnuPopup()->findChild<QAction*>("ouvrir")->trigger();
        } else {
            // With no icon to click, the form's signal is emitted in its place. The button is read
            // from the start of the gesture's name.
            emit form->SysTrayDoubleClick(gesture.startsWith(QLatin1String("left"))
                                              ? frmSysTray::kLeftButton
                                              : frmSysTray::kRightButton);
        }
        QTRY_VERIFY(m_window->isVisible());
        QVERIFY(!m_window->isMinimized());
        // One more turn of the event loop catches a window that comes back only to be hidden again
        // by a delayed step.
        QCoreApplication::processEvents();
        QVERIFY(m_window->isVisible());
    }

    void aSingleLeftClickDoesNothingAndARightClickOpensTheMenu() {
        frmSysTray* form = m_tray->trayForm();
        emit form->SysTrayMouseDown(frmSysTray::kLeftButton);
        // Gives a delayed reaction to the left click the chance to show itself before the window
        // and the menu are checked.
        QCoreApplication::processEvents();
        QVERIFY(!m_window->isVisible());
        QVERIFY(!form->mnuPopup()->isVisible());

        emit form->SysTrayMouseDown(frmSysTray::kRightButton);
        QTRY_VERIFY(form->mnuPopup()->isVisible());
        // A second report of the same click leaves the open menu as it is.
        emit form->SysTrayMouseDown(frmSysTray::kRightButton);
        QVERIFY(form->mnuPopup()->isVisible());
        // Closed here so that the open popup does not last into cleanup.
        form->mnuPopup()->hide();
        QVERIFY(!m_window->isVisible());
    }

    void quitFromTheTrayClosesTheMainWindowLikeItsCloseBox() {
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QSignalSpy closing(m_window.get(), &frmPrinc::closing);
        // The shutdown removes the icon, as start-up wires it; the click must survive that.
        connect(m_window.get(), &frmPrinc::closing, m_tray.get(), [this] { m_tray->SetTrayIcon(false); });

        // The closing handler above deletes the form, and with it the very menu item being
        // triggered. Whatever handles the click must not touch the form once the window has
        // closed.
        m_tray->trayForm()->mnuPopup()->findChild<QAction*>("quitter")->trigger();
        // Retried, so the test holds whether the window closes during the click or on a later turn
        // of the event loop.
        QTRY_COMPARE(closing.size(), 1);
        QVERIFY(!m_window->isVisible());
        QCOMPARE(m_tray->trayForm(), nullptr);
    }

    // The window has never been shown, so closing must be reported for an invisible window as
    // well, and once only.
    void quitFromTheTrayAlsoClosesAWindowHiddenInTheTray() {
        QSignalSpy closing(m_window.get(), &frmPrinc::closing);
        m_tray->trayForm()->mnuPopup()->findChild<QAction*>("quitter")->trigger();
        QTRY_COMPARE(closing.size(), 1);
    }

    void theMakersPagesAreOnTheInstallationsHostOverPlainHttp_data() {
        QTest::addColumn<MakerPage>("page");
        QTest::addColumn<QString>("address");
        QTest::newRow("home") << MakerPage::Home << "http://maker.test/";
        QTest::newRow("product") << MakerPage::Product << "http://maker.test/prog/Tamsik/";
        QTest::newRow("faq") << MakerPage::Faq << "http://maker.test/prog/Tamsik/faq.php";
        QTest::newRow("update") << MakerPage::UpdateInformation
                                << "http://maker.test/prog/Tamsik/update.php?version=3.0.4";
    }

    void theMakersPagesAreOnTheInstallationsHostOverPlainHttp() {
        QFETCH(MakerPage, page);
        QFETCH(QString, address);
        QCOMPARE(tamsik::MakerPageAddress(TestInstallation(), page).toString(), address);
        // With default settings the host must be the default one, so the test host above was not
        // built in.
        QCOMPARE(tamsik::MakerPageAddress(InstallationSettings(), page).host(),
                 QString::fromStdString(InstallationSettings().makerHost));
    }

    // The keys are the names under which the menu commands are registered, and the addresses are
    // those of the test host.
    void theWebCommandsOfTheHelpMenuOpenTheMakersPages_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("address");
        QTest::newRow("mnuWebAccueil") << "mnuWebAccueil"
                                       << "http://maker.test/";
        QTest::newRow("mnuWebInfos") << "mnuWebInfos"
                                     << "http://maker.test/prog/Tamsik/";
        QTest::newRow("mnuWebFAQ") << "mnuWebFAQ"
                                   << "http://maker.test/prog/Tamsik/faq.php";
    }

    void theWebCommandsOfTheHelpMenuOpenTheMakersPages() {
        QFETCH(QString, key);
        QFETCH(QString, address);
        // Must exist before the command is dispatched; otherwise the address would go to the real
        // browser.
        OpenedAddresses addresses;
        CommandDispatch dispatch;
        InstallationSettings installation = TestInstallation();
        // The help file does not exist, which makes no difference to the commands that open web
        // pages.
        tamsik::RegisterHelpCommands(dispatch, *m_window, installation, QStringLiteral("/nowhere/aide.htm"));
        // The commands keep their own copy of the host.
        installation.makerHost = "changed.test";
        // The result tells that a command was registered under this key; what it did is checked on
        // the next line.
        QVERIFY(dispatch.dispatch(key));
        QCOMPARE(addresses.opened, QList<QUrl>{QUrl(address)});
    }

    void theHelpCommandOpensTheHelpPageInstalledInTheDataDirectory() {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        QString error;
        // Starts from an empty directory, so whatever is found below was put there by the
        // installer. The error text is shown if it fails.
        QVERIFY2(tamsik::InstallDataDirectory(home.path(), &error), qPrintable(error));
        const QString helpFile = tamsik::HelpFile(home.path());
        QCOMPARE(helpFile, QDir(home.path()).filePath(QStringLiteral("aide.htm")));

        QFile page(helpFile);
        QVERIFY(page.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(page.readAll());
        QVERIFY(text.contains(QStringLiteral("<html lang=\"fr\">")));
        // The page names its style sheet without a path, so the sheet has to be installed beside
        // it, as checked next.
        QVERIFY(text.contains(QStringLiteral("<link rel=\"stylesheet\" href=\"style.css\"")));
        QVERIFY(QFile::exists(QDir(home.path()).filePath(QStringLiteral("style.css"))));
        // Each part of the program that the page must speak of, searched for word for word.
        // Rewording the help text means changing this list as well.
        for (const char* subject : {"barre d'adresse", "arborescence des favoris", "liste des messages",
                                    "volet de lecture", "Les menus", "zone de notification",
                                    "Importer et exporter", "Rechercher des flux", "Les options"}) {
            QVERIFY2(text.contains(QString::fromUtf8(subject)), subject);
        }

        OpenedAddresses addresses;
        CommandDispatch dispatch;
        tamsik::RegisterHelpCommands(dispatch, *m_window, TestInstallation(), helpFile);
        QVERIFY(dispatch.dispatch(QStringLiteral("mnuAideSommaire")));
        // The path has to be handed over as a file URL, not as bare text.
        QCOMPARE(addresses.opened, QList<QUrl>{QUrl::fromLocalFile(helpFile)});
        QCOMPARE(addresses.opened.first().scheme(), QStringLiteral("file"));
    }

    void aMissingHelpPageIsStillHandedToTheBrowserWithoutAMessage() {
        OpenedAddresses addresses;
        CommandDispatch dispatch;
        tamsik::RegisterHelpCommands(dispatch, *m_window, TestInstallation(),
                                     QStringLiteral("/nowhere/aide.htm"));
        QVERIFY(dispatch.dispatch(QStringLiteral("mnuAideSommaire")));
        // The path is passed on as it is, with no check that the page exists.
        QCOMPARE(addresses.opened, QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/nowhere/aide.htm"))});
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
    }

    void theAboutBoxShowsTheMakerTheProgramItsVersionAndTheCredits() {
        frmAbout about(TestInstallation(), m_window.get());
        QCOMPARE(about.objectName(), QStringLiteral("frmAbout"));
        QCOMPARE(about.windowTitle(), QStringLiteral("À propos"));
        QCOMPARE(about.size(), QSize(376, 321));
        // Equal minimum and maximum sizes keep the user from resizing the box.
        QCOMPARE(about.minimumSize(), about.maximumSize());
        QVERIFY(!(about.windowFlags() & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(about.windowFlags() & Qt::WindowMaximizeButtonHint));
        // The white comes from the palette and shows only if the box also fills its own
        // background, so both are checked.
        QCOMPARE(about.palette().color(QPalette::Window), QColor(Qt::white));
        QVERIFY(about.autoFillBackground());

        // Object names with their texts. The last one is the address of the test installation's
        // host; the others do not depend on the installation.
        const struct {
            const char* name;
            const char* text;
        } labels[] = {
            {"lblEditeur", "Orvek"},
            {"lblProduit", "Tamsik"},
            {"lblVersionCourte", "v3.1"},
            {"lblVersion", "Version: 3.1.0"},
            {"lblMiseAJour", "Information de mise à jour"},
            {"lblPageWeb", "Page web de Tamsik"},
            {"lblAdresse", "http://maker.test/"},
        };
        for (const auto& label : labels) {
            const QLabel* found = about.findChild<QLabel*>(label.name);
            QVERIFY2(found != nullptr, label.name);
            QCOMPARE(found->text(), QString::fromUtf8(label.text));
        }
        QVERIFY(about.findChild<QLabel*>("lblProduit")->font().bold());
        // Compared with the maker's label rather than with a fixed size, so the fonts may change
        // as long as the product stands out.
        QVERIFY(about.findChild<QLabel*>("lblProduit")->font().pointSizeF() >
                about.findChild<QLabel*>("lblEditeur")->font().pointSizeF());
        QVERIFY(about.findChild<QWidget*>("picDessin") != nullptr);

        const QPlainTextEdit* credits = about.txtCredits();
        QCOMPARE(credits->objectName(), QStringLiteral("txtCredits"));
        QVERIFY(credits->isReadOnly());
        // Only a few names are looked for, so the credits can be reworded around them.
        for (const char* part : {"Qt", "libxml2", "libcurl", "Merci"}) {
            QVERIFY2(credits->toPlainText().contains(QString::fromLatin1(part)), part);
        }
        QCOMPARE(about.cmdOK()->text(), QStringLiteral("OK"));
        QVERIFY(about.cmdOK()->isDefault());
    }

    void theAboutBoxDrawsItsPicture() {
        // Built without an owner this time, which the box must allow.
        frmAbout about(TestInstallation());
        // grab renders the widget without showing it, so no window has to appear.
        const QImage drawn = about.findChild<QWidget*>("picDessin")->grab().toImage();
        int coloured = 0;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                const QColor pixel = drawn.pixelColor(x, y);
                // Saturation runs from 0 to 255, and white, grey and black have 0. The background
                // and plain dark lines are therefore not counted, only clearly coloured pixels.
                coloured += pixel.saturation() > 100 ? 1 : 0;
            }
        }
        // The orange tile alone covers more than 3000 pixels.
        QVERIFY2(coloured > 3000, qPrintable(QString::number(coloured)));
    }

    void theAboutBoxLinksAreUnderlinedWithAHandAndOpenTheirPages_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("address");
        QTest::newRow("update") << "lblMiseAJour"
                                << "http://maker.test/prog/Tamsik/update.php?version=3.0.4";
        QTest::newRow("product") << "lblPageWeb"
                                 << "http://maker.test/prog/Tamsik/";
        QTest::newRow("home") << "lblAdresse"
                              << "http://maker.test/";
    }

    void theAboutBoxLinksAreUnderlinedWithAHandAndOpenTheirPages() {
        QFETCH(QString, link);
        QFETCH(QString, address);
        OpenedAddresses addresses;
        frmAbout about(TestInstallation(), m_window.get());
        about.show();
        // The box must be on screen before mouse clicks are sent to one of its labels.
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        QLabel* label = about.findChild<QLabel*>(link);
        QVERIFY(label->font().underline());
        QCOMPARE(label->cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(label->font().pointSizeF(), 8.25);

        // The right button comes first, while the list is still empty, so that the single address
        // found at the end can only come from the left click.
        QTest::mouseClick(label, Qt::RightButton);
        QVERIFY(addresses.opened.isEmpty());
        QTest::mouseClick(label, Qt::LeftButton);
        QCOMPARE(addresses.opened, QList<QUrl>{QUrl(address)});
        // Following a link must not close the box.
        QVERIFY(about.isVisible());
    }

    void theAboutBoxIsCentredOnTheMainWindow_data() {
        QTest::addColumn<QRect>("owner");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("expected");
        // Half the difference is added to the owner's corner: 100 + (900 - 376) / 2 = 362 and 120
        // + (700 - 320) / 2 = 310. The height is 320 here to keep both differences even.
        QTest::newRow("even differences") << QRect(100, 120, 900, 700) << QSize(376, 320) << QPoint(362, 310);
        // The heights differ by 279, and half of that, 139.5, becomes 139.
        QTest::newRow("odd differences drop the half")
            << QRect(0, 0, 800, 600) << QSize(376, 321) << QPoint(212, 139);
        // The result is not moved back onto the screen: -500 + 220 = -280, and -300 + 141 = -159.
        QTest::newRow("partly off screen")
            << QRect(-500, -300, 816, 604) << QSize(376, 321) << QPoint(-280, -159);
        // The differences are negative: -75 / 2 gives -37 and -121 / 2 gives -60, hence 50 - 37 =
        // 13 and 50 - 60 = -10. Rounding down would give 12 and -11, so a shift in place of the
        // division would fail here.
        QTest::newRow("smaller than the box, rounded towards zero")
            << QRect(50, 50, 301, 200) << QSize(376, 321) << QPoint(13, -10);
    }

    void theAboutBoxIsCentredOnTheMainWindow() {
        QFETCH(QRect, owner);
        QFETCH(QSize, size);
        QFETCH(QPoint, expected);
        QCOMPARE(CentredOn(owner, size), expected);
    }

    void theAboutBoxOpensCentredOnTheMainWindow() {
        // The left edge lies off the screen, so a box pushed back into view would be noticed.
        m_window->setGeometry(-200, 40, 900, 700);
        frmAbout about(TestInstallation(), m_window.get());
        // The position is read before the box is shown, so it must already be set when the box is
        // built. It is measured against the window's frame, title bar included, not its inner
        // area.
        QCOMPARE(about.pos(), CentredOn(m_window->frameGeometry(), QSize(376, 321)));
        // The same sum written out, so that the check does not rest on CentredOn alone. For a
        // frame of 900 by 700 the offsets would be 262 and 189.
        QCOMPARE(about.pos(), m_window->frameGeometry().topLeft() +
                                  QPoint((m_window->frameGeometry().width() - 376) / 2,
                                         (m_window->frameGeometry().height() - 321) / 2));
    }

    void enterAndEscapeCloseTheAboutBox_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("result");
        QTest::newRow("Enter") << int(Qt::Key_Return) << int(QDialog::Accepted);
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(QDialog::Accepted);
        QTest::newRow("Escape") << int(Qt::Key_Escape) << int(QDialog::Rejected);
    }

    void enterAndEscapeCloseTheAboutBox() {
        QFETCH(int, key);
        QFETCH(int, result);
        frmAbout about(TestInstallation(), m_window.get());
        // A new dialog's result is 0, the same as Rejected. Starting from -1 shows that the key
        // really set it.
        about.setResult(-1);
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        // The key goes to the box itself and not to a child, so it does not matter which control
        // has the focus.
        QTest::keyClick(&about, Qt::Key(key));
        QTRY_VERIFY(!about.isVisible());
        QCOMPARE(about.result(), result);
    }

    void theAboutCommandShowsTheBoxModallyOverTheMainWindow() {
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        CommandDispatch dispatch;
        tamsik::RegisterHelpCommands(dispatch, *m_window, TestInstallation(), QString());

        // Filled in while the box is open and compared after it has closed, when the box itself
        // can no longer be asked.
        QString seenTitle;
        QWidget* seenParent = nullptr;
        bool seenModal = false;
        QTimer poll;
        // The poll timer is the context object, so this last resort is dropped when the test ends
        // before the ten seconds are up.
        QTimer::singleShot(10000, &poll, [] {
            // Never leave the test hanging on a box that did not appear as expected.
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (auto* about = qobject_cast<frmAbout*>(widget)) {
                    about->reject();
                }
            }
        });
        // The command does not return while the modal box is open, so the box can only be looked
        // at from a timer that its event loop runs. The captured locals live until the command has
        // returned.
        connect(&poll, &QTimer::timeout, this, [&] {
            auto* about = qobject_cast<frmAbout*>(QApplication::activeModalWidget());
            if (about != nullptr && about->isVisible()) {
                // Stopped before the key is sent, so that no further tick finds the box again
                // while it is closing.
                poll.stop();
                seenTitle = about->windowTitle();
                seenParent = about->parentWidget();
                seenModal = about->isModal();
                // Closes the box, which is what lets the waiting command return.
                QTest::keyClick(about, Qt::Key_Escape);
            }
        });
        // The timer has to be running before the command is dispatched, since nothing after that
        // call runs until the box is closed.
        poll.start(20);
        QVERIFY(dispatch.dispatch(QStringLiteral("mnuApropos")));
        QCOMPARE(seenTitle, QStringLiteral("À propos"));
        QCOMPARE(seenParent, m_window.get());
        QVERIFY(seenModal);
        // Nothing modal may stay behind, or the main window would be blocked.
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
    }

private:
    // Declared before the window and the tray, so it is destroyed after both.
    Settings m_settings;
    std::unique_ptr<frmPrinc> m_window;
    std::unique_ptr<MainWindowTray> m_tray;
};

// Makes the QApplication that the windows and menus need.
QTEST_MAIN(TrayAndHelpTest)
#include "TrayAndHelpTest.moc"
