/*
 * Drives the menus, pop-up menus and toolbars of the main window through their real Qt widgets and
 * compares them with tables of expected values. A test function builds its own MainWindow, so one
 * row cannot affect the next, and looks items up by key through CommandBars or by walking the
 * widgets' actions. Commands are triggered as actions or typed as shortcuts, and the outcome is
 * read from handlers registered on CommandDispatch, from the Settings object, or from the window
 * itself. Tests that depend on focus, shortcuts or grabbed pixels first show the window and wait
 * until it is active or exposed.
 */
#include "app/ui/CommandBars.h"

#include <array>
#include <optional>

#include <QAction>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QWebEngineView>

#include "app/core/Settings.h"
#include "app/ui/frmPrinc.h"
#include "support/ui/CommandDispatch.h"
#include "support/ui/Pictures.h"

using tamsik::CommandBars;
using tamsik::CommandDispatch;
using tamsik::frmPrinc;
using tamsik::MenuPicture;
using tamsik::Settings;
using tamsik::ToolbarPicture;
namespace Pictures = tamsik::Pictures;

namespace {

// The main window with its menus and toolbars, built from `initial` as at start-up.
struct MainWindow {
    // Initialises in the order the members are declared. The window needs the settings, and the
    // bars need the window, the settings and the dispatch, so each one exists before it is handed
    // on.
    explicit MainWindow(const Settings& initial)
        : settings(initial)
        , window(settings)
        , bars(window, settings, dispatch) {}

    // Found by object name, so this gives null if the window has no child called cToolbarHost1.
    QWidget* host() const { return window.findChild<QWidget*>("cToolbarHost1"); }
    // The menu bar or the menu that shows the items of `key`.
    QWidget* container(const QString& key) const {
        // The top-level bar is a QMenuBar and not a QMenu, so it is fetched from the window. The
        // cast gives both branches one pointer type, which the conditional operator needs.
        return key == QLatin1String("m_cMenu") ? static_cast<QWidget*>(window.mainMenuBar()) : bars.menu(key);
    }

    // Declaration order matters here: C++ constructs members from top to bottom and destroys them
    // from bottom to top, so the bars go before the window, settings and dispatch they were given.
    // The switch tests also read this copy of the settings after a command, to see what the bars
    // wrote into it.
    Settings settings;
    frmPrinc window;
    CommandDispatch dispatch;
    CommandBars bars;
};

// Leaves the other settings at their defaults, so a row differs from a plain start only in these
// two values.
Settings WithAppearance(bool officeStyle, bool smallToolbars) {
    Settings settings;
    settings.officeStyle = officeStyle;
    settings.smallToolbars = smallToolbars;
    return settings;
}

// QIcon has no comparison by content, so icons are compared as images of their pixels. Both sides
// of a comparison go through this function and so are asked for the same 16-pixel size.
QImage Rendered(const QIcon& icon) {
    return icon.pixmap(16).toImage();
}

// One key and the route its command is expected to take. The table serves both as test data and as
// the list of keys on which the tests register handlers, so a new command belongs in it.
struct Command {
    const char* key;
    bool dispatched; // false: carried out by the bars themselves
};

// Every item and button that is a command rather than a submenu or a separator.
constexpr std::array kCommands{
    Command{"mnuImporterFlux", true},
    Command{"mnuExporterFlux", true},
    Command{"mnuQuitter", false},
    Command{"mnuStandard", false},
    Command{"mnuOffice", false},
    Command{"mnuTBGrande", false},
    Command{"mnuTBPetite", false},
    Command{"mnuNonLuSuivant", true},
    Command{"mnuMajAll", true},
    Command{"mnuCompteSynchro", true},
    Command{"mnuRechercherFeedster", true},
    Command{"mnuRechercherDayPop", true},
    Command{"mnuRechercherWeb", true},
    Command{"mnuOptions", true},
    Command{"mnuAideSommaire", true},
    Command{"mnuWebAccueil", true},
    Command{"mnuWebInfos", true},
    Command{"mnuWebFAQ", true},
    Command{"mnuApropos", true},
    Command{"mnuPopLvwSupprimer", true},
    Command{"mnuPopLvwMarkAsRead", true},
    Command{"mnuPopLvwMarkAsUnread", true},
    Command{"mnuPopLvwToutMarquerLu", true},
    Command{"mnuPopLvwHdrTitle", true},
    Command{"mnuPopLvwHdrRead", true},
    Command{"mnuPopLvwHdrPubDate", true},
    Command{"mnuPopLvwHdrDownloadDate", true},
    Command{"mnuPopLvwHdrAuthor", true},
    Command{"mnuPopLvwHdrCategory", true},
    Command{"mnuRafraichir", true},
    Command{"mnuToutMarquerLu", true},
    Command{"mnuSupprimer", true},
    Command{"mnuProprietes", true},
    Command{"mnuNouveauDossier", true},
    Command{"actualiser", true},
    Command{"supprimer", true},
    Command{"proprietes", true},
    Command{"ajouter", true},
    Command{"browser_precedent", true},
    Command{"browser_suivant", true},
    Command{"browser_actualiser", true},
    Command{"browser_arreter", true},
    Command{"browser_ouvrir", true},
    Command{"send_mail", true},
    Command{"browser_comments", true},
    Command{"browser_attachment", true},
};

} // namespace

// The main menu, the pop-up menus and the toolbars of the main window.
class CommandBarsTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs a slot ending in _data with the slot of the same name without the ending and
    // runs that one once per row. The keys are given in display order, since the whole list is
    // compared at once.
    void menusListTheirItemsInOrder_data() {
        QTest::addColumn<QString>("container");
        QTest::addColumn<QStringList>("keys"); // "" for a separator without a key
        QTest::newRow("main menu") << "m_cMenu"
                                   << QStringList{"mnuFichier", "mnuAffichage", "mnuOutils", "mnuAide"};
        QTest::newRow("Fichier") << "mnuFichier"
                                 << QStringList{"mnuImporterFlux", "mnuExporterFlux", "mnuSepFichier1",
                                                "mnuQuitter"};
        QTest::newRow("Affichage") << "mnuAffichage"
                                   << QStringList{"mnuStyle", "mnuToolBarStyle", "mnuSepAffichage1",
                                                  "mnuNonLuSuivant"};
        QTest::newRow("Style") << "mnuStyle" << QStringList{"mnuStandard", "mnuOffice"};
        QTest::newRow("Barre d'outils") << "mnuToolBarStyle" << QStringList{"mnuTBGrande", "mnuTBPetite"};
        QTest::newRow("Outils") << "mnuOutils"
                                << QStringList{"mnuMajAll",     "mnuCompteSynchro", "mnuSepOutils1",
                                               "mnuRechercher", "mnuSepOutils2",    "mnuOptions"};
        QTest::newRow("Rechercher") << "mnuRechercher"
                                    << QStringList{"mnuRechercherFeedster", "mnuRechercherDayPop",
                                                   "mnuRechercherWeb"};
        // The two empty strings stand for two separate keyless separators; their positions in the
        // list are checked like those of the named items.
        QTest::newRow("Aide") << "mnuAide"
                              << QStringList{"mnuAideSommaire", "", "mnuOrvekweb", "", "mnuApropos"};
        QTest::newRow("sur le web") << "mnuOrvekweb"
                                    << QStringList{"mnuWebAccueil", "mnuWebInfos", "mnuWebFAQ"};
        QTest::newRow("item list") << "mnuPopUpListView"
                                   << QStringList{"mnuPopLvwSupprimer", "mnuPopLvwSep1", "mnuPopLvwMark",
                                                  "mnuPopLvwToutMarquerLu"};
        QTest::newRow("Marquer") << "mnuPopLvwMark"
                                 << QStringList{"mnuPopLvwMarkAsRead", "mnuPopLvwMarkAsUnread"};
        QTest::newRow("column header")
            << "mnuPopUpListViewHeader"
            << QStringList{"mnuPopLvwHdrTitle",        "mnuPopLvwHdrRead",   "mnuPopLvwHdrPubDate",
                           "mnuPopLvwHdrDownloadDate", "mnuPopLvwHdrAuthor", "mnuPopLvwHdrCategory"};
        QTest::newRow("tree") << "mnuTreeView"
                              << QStringList{"mnuRafraichir", "mnuToutMarquerLu", "mnuSupprimer",
                                             "mnuProprietes", "mnuTreeViewSep1",  "mnuNouveauDossier"};
        // The menu must exist from the start but hold no actions yet, so the loop over its items
        // does not run and the empty lists are compared.
        QTest::newRow("attachments, filled when shown") << "mnuAttachment" << QStringList{};
    }
    // Walks the actions of the container in order and collects their names. Checking the items one
    // by one ties the visible menu to the lookup by key, and the final comparison catches missing,
    // extra or misplaced items.
    void menusListTheirItemsInOrder() {
        QFETCH(QString, container);
        QFETCH(QStringList, keys);
        MainWindow main(Settings{});
        QWidget* menu = main.container(container);
        QVERIFY(menu != nullptr);
        QCOMPARE(menu->objectName(), container);
        QStringList shown;
        for (const QAction* item : menu->actions()) {
            shown << item->objectName();
            if (item->objectName().isEmpty()) {
                QVERIFY(item->isSeparator());
            } else {
                // Compares pointers, not captions: the lookup must return the very action shown in
                // the menu, otherwise enabling or triggering it by key would act on another
                // object.
                QCOMPARE(main.bars.action(item->objectName()), item);
            }
        }
        QCOMPARE(shown, keys);
    }

    void menuItemsHaveTheirCaptionsShortcutsAndPictures_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QKeySequence>("shortcut");
        QTest::addColumn<bool>("submenu");
        QTest::addColumn<int>("picture"); // a MenuPicture, -1 for none
        // The key doubles as the row name, so a failure names the menu item. Captions are decoded
        // as UTF-8 because several hold accented letters, an empty shortcut text becomes an empty
        // QKeySequence, and a missing picture is stored as -1 to fit the int column.
        const auto row = [](const char* key, const char* caption, const char* shortcut = "",
                            bool submenu = false, std::optional<MenuPicture> picture = std::nullopt) {
            QTest::newRow(key) << QString(key) << QString::fromUtf8(caption) << QKeySequence(shortcut)
                               << submenu << (picture ? static_cast<int>(*picture) : -1);
        };
        row("mnuFichier", "&Fichier", "", true);
        row("mnuImporterFlux", "&Importer des flux RSS...", "Ctrl+I");
        row("mnuExporterFlux", "&Exporter mes flux RSS...", "Ctrl+E");
        // A caption of "-" marks a row as a separator; the test reads it as a marker and does not
        // expect it as text.
        row("mnuSepFichier1", "-");
        row("mnuQuitter", "&Quitter", "Ctrl+Q");
        row("mnuAffichage", "&Affichage", "", true);
        row("mnuStyle", "&Style", "", true);
        row("mnuStandard", "Standard");
        row("mnuOffice", "Office XP");
        row("mnuToolBarStyle", "&Barre d'outils", "", true);
        row("mnuTBGrande", "Grandes");
        row("mnuTBPetite", "Petites");
        row("mnuSepAffichage1", "-");
        row("mnuNonLuSuivant", "Message non lu suivant", "Ctrl+N");
        row("mnuOutils", "&Outils", "", true);
        row("mnuMajAll", "Tout mettre à jour");
        row("mnuCompteSynchro", "Compte de synchronisation…");
        row("mnuSepOutils1", "-");
        row("mnuRechercher", "Rechercher", "", true);
        row("mnuRechercherFeedster", "Avec Feedster", "Ctrl+F");
        row("mnuRechercherDayPop", "Avec DayPop");
        row("mnuRechercherWeb", "Via le web");
        row("mnuSepOutils2", "-");
        row("mnuOptions", "Op&tions");
        row("mnuAide", "&Aide", "", true);
        row("mnuAideSommaire", "&Sommaire");
        row("mnuOrvekweb", "&Orvek sur le web", "", true);
        row("mnuWebAccueil", "&Accueil");
        row("mnuWebInfos", "&Informations sur le produit");
        row("mnuWebFAQ", "FAQ");
        row("mnuApropos", "À &propos...");
        row("mnuPopLvwSupprimer", "Supprimer", "", false, MenuPicture::Delete);
        row("mnuPopLvwSep1", "-");
        row("mnuPopLvwMark", "Marquer", "", true);
        row("mnuPopLvwMarkAsRead", "Comme lu");
        row("mnuPopLvwMarkAsUnread", "Comme non lu");
        row("mnuPopLvwToutMarquerLu", "Tout marquer comme lu");
        row("mnuPopLvwHdrTitle", "Titre");
        row("mnuPopLvwHdrRead", "Lu/Non-Lu");
        row("mnuPopLvwHdrPubDate", "Date de publication");
        row("mnuPopLvwHdrDownloadDate", "Date de téléchargement");
        row("mnuPopLvwHdrAuthor", "Auteur");
        row("mnuPopLvwHdrCategory", "Catégorie");
        row("mnuRafraichir", "Rafraichir", "", false, MenuPicture::Refresh);
        row("mnuToutMarquerLu", "Tout marquer comme lu", "Ctrl+Shift+R");
        row("mnuSupprimer", "Supprimer", "", false, MenuPicture::Delete);
        row("mnuProprietes", "Propriétés", "", false, MenuPicture::Properties);
        row("mnuTreeViewSep1", "-");
        row("mnuNouveauDossier", "Nouveau dossier", "", false, MenuPicture::NewFolder);
    }
    // Looks the item up by key alone, so this test does not depend on where the item sits; the
    // order of the menus is checked by menusListTheirItemsInOrder.
    void menuItemsHaveTheirCaptionsShortcutsAndPictures() {
        QFETCH(QString, key);
        QFETCH(QString, caption);
        QFETCH(QKeySequence, shortcut);
        QFETCH(bool, submenu);
        QFETCH(int, picture);
        MainWindow main(Settings{});
        const QAction* item = main.bars.action(key);
        QVERIFY(item != nullptr);
        QCOMPARE(item->objectName(), key);
        // Works in both directions: a row with "-" must be a separator and any other row must not
        // be one. The text is compared only for real items, because noSeparatorShowsACaption
        // expects separators to have an empty one.
        QCOMPARE(item->isSeparator(), caption == QLatin1String("-"));
        if (!item->isSeparator()) {
            QCOMPARE(item->text(), caption);
        }
        QCOMPARE(item->shortcut(), shortcut);
        QVERIFY(item->isEnabled());
        // The lookup of a menu must give null for a plain command such as mnuQuitter and a menu
        // for a key such as mnuStyle.
        QCOMPARE(main.bars.menu(key) != nullptr, submenu);
        if (submenu) {
            // A submenu is reachable both as a menu and as the action that opens it. Both lookups
            // must lead to the same pair, so that the caption and the enabled state have one
            // source.
            QCOMPARE(main.bars.menu(key)->menuAction(), item);
            QCOMPARE(main.bars.menu(key)->title(), caption);
        }
        // The value -1 means that the item must have no icon at all. Other values are cast back to
        // MenuPicture, and the picture is fetched anew for the comparison.
        if (picture < 0) {
            QVERIFY(item->icon().isNull());
        } else {
            QCOMPARE(Rendered(item->icon()), Rendered(Pictures::menu(static_cast<MenuPicture>(picture))));
        }
    }

    void popUpMenusBelongToTheirWindows_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("owner");
        QTest::newRow("item list") << "mnuPopUpListView"
                                   << "frmPrinc";
        QTest::newRow("column header") << "mnuPopUpListViewHeader"
                                       << "frmPrinc";
        QTest::newRow("tree") << "mnuTreeView"
                              << "tvwFavoris";
        QTest::newRow("attachments") << "mnuAttachment"
                                     << "frmPrinc";
    }
    void popUpMenusBelongToTheirWindows() {
        QFETCH(QString, key);
        QFETCH(QString, owner);
        MainWindow main(Settings{});
        // The QObject parent decides when a menu is deleted, and a style sheet set on a parent
        // widget reaches its children. The pop-up of the tree belongs to tvwFavoris, the other
        // three to the window.
        QCOMPARE(main.bars.menu(key)->parent()->objectName(), owner);
    }

    // The four combinations of two flags, so that a mix-up between the style setting and the size
    // setting fails in at least one row.
    void atLoadTheMarksAndTheBarsFollowTheSettings_data() {
        QTest::addColumn<bool>("officeStyle");
        QTest::addColumn<bool>("smallToolbars");
        QTest::newRow("Office XP, small") << true << true;
        QTest::newRow("Office XP, large") << true << false;
        QTest::newRow("standard, small") << false << true;
        QTest::newRow("standard, large") << false << false;
    }
    // Checks the state right after construction, with no command triggered: the marks in the
    // menus, the size of the bars, and the look of the pop-ups and bars.
    void atLoadTheMarksAndTheBarsFollowTheSettings() {
        QFETCH(bool, officeStyle);
        QFETCH(bool, smallToolbars);
        MainWindow main(WithAppearance(officeStyle, smallToolbars));
        checkMarks(main, officeStyle, smallToolbars);
        checkToolbarSize(main, smallToolbars);
        for (const char* pop :
             {"mnuPopUpListView", "mnuPopUpListViewHeader", "mnuTreeView", "mnuAttachment"}) {
            // An empty style sheet stands for the standard look. With officeStyle true the right
            // side is false, so the sheet must have content; with officeStyle false it must be
            // empty.
            QCOMPARE(main.bars.menu(pop)->styleSheet().isEmpty(), !officeStyle);
        }
        QCOMPARE(main.window.tbrMenu()->styleSheet().isEmpty(), !officeStyle);
        QCOMPARE(main.window.cToolbar1()->styleSheet().isEmpty(), !officeStyle);
        QCOMPARE(main.bars.tlbBrowser()->styleSheet().isEmpty(), !officeStyle);
    }

    void toolbarsHoldTheirButtonsInOrder_data() {
        QTest::addColumn<QString>("toolbar");
        QTest::addColumn<QStringList>("keys"); // "" for a separator
        QTest::newRow("main") << "cToolbar1"
                              << QStringList{"actualiser", "supprimer", "proprietes", "ajouter"};
        QTest::newRow("browser") << "tlbBrowser"
                                 << QStringList{"browser_precedent",
                                                "browser_suivant",
                                                "browser_actualiser",
                                                "browser_arreter",
                                                "",
                                                "browser_ouvrir",
                                                "send_mail",
                                                "",
                                                "browser_comments",
                                                "browser_attachment"};
    }
    // Finds the bar by object name below the window and not through an accessor, so the name and
    // the place in the widget tree are checked along with the buttons.
    void toolbarsHoldTheirButtonsInOrder() {
        QFETCH(QString, toolbar);
        QFETCH(QStringList, keys);
        MainWindow main(Settings{});
        const auto* bar = main.window.findChild<QToolBar*>(toolbar);
        QVERIFY(bar != nullptr);
        QStringList shown;
        for (const QAction* button : bar->actions()) {
            shown << button->objectName();
            // Holds both ways: a separator must have no key, and an action without a key must be a
            // separator. This keeps the "" entries of the table unambiguous.
            QCOMPARE(button->isSeparator(), button->objectName().isEmpty());
        }
        QCOMPARE(shown, keys);
    }

    void toolbarButtonsHaveTheirCaptionsToolTipsPicturesAndStates_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("toolTip");
        QTest::addColumn<ToolbarPicture>("picture");
        QTest::addColumn<bool>("enabled");
        // The last argument is the state right after start, before anything is selected. The four
        // buttons of the main bar begin disabled, as do mail, comments and attachment on the
        // browser bar; the five navigation and open buttons begin enabled.
        const auto row = [](const char* key, const char* caption, const char* toolTip, ToolbarPicture picture,
                            bool enabled) {
            QTest::newRow(key) << QString(key) << QString::fromUtf8(caption) << QString::fromUtf8(toolTip)
                               << picture << enabled;
        };
        row("actualiser", "Actualiser", "Actualiser", ToolbarPicture::Refresh, false);
        row("supprimer", "Supprimer", "Supprimer", ToolbarPicture::Delete, false);
        row("proprietes", "Propriétés", "Propriétés", ToolbarPicture::Properties, false);
        row("ajouter", "Ajouter", "Ajouter", ToolbarPicture::AddSubscription, false);
        row("browser_precedent", "Précédent", "Précédent", ToolbarPicture::Back, true);
        row("browser_suivant", "Suivant", "Suivant", ToolbarPicture::Forward, true);
        row("browser_actualiser", "Actualiser", "Actualiser", ToolbarPicture::Refresh, true);
        row("browser_arreter", "Arrêter", "Arrêter", ToolbarPicture::Stop, true);
        row("browser_ouvrir", "Ouvrir", "Ouvrir dans le navigateur du système",
            ToolbarPicture::OpenInSystemBrowser, true);
        row("send_mail", "Envoyer", "Envoyer la new par mail", ToolbarPicture::SendMail, false);
        row("browser_comments", "Commentaires", "Ajouter un commentaire", ToolbarPicture::Comments, false);
        row("browser_attachment", "Pièce jointe", "Pièce jointe", ToolbarPicture::Attachment, false);
    }
    void toolbarButtonsHaveTheirCaptionsToolTipsPicturesAndStates() {
        QFETCH(QString, key);
        QFETCH(QString, caption);
        QFETCH(QString, toolTip);
        QFETCH(ToolbarPicture, picture);
        QFETCH(bool, enabled);
        MainWindow main(Settings{});
        const QAction* button = main.bars.action(key);
        QVERIFY(button != nullptr);
        QCOMPARE(button->objectName(), key);
        QCOMPARE(button->text(), caption);
        QCOMPARE(button->toolTip(), toolTip);
        QCOMPARE(button->isEnabled(), enabled);
        QCOMPARE(Rendered(button->icon()), Rendered(Pictures::toolbar(picture)));
    }

    // The menu hangs on the action, while the way it opens is a property of the QToolButton that
    // the bar creates for that action, so both are checked. With MenuButtonPopup the arrow opens
    // the menu and the rest of the button still triggers the command.
    void theAttachmentButtonDropsDownTheAttachmentMenu() {
        MainWindow main(Settings{});
        QAction* attachment = main.bars.action("browser_attachment");
        // The bar hands back a plain QWidget for an action, and the cast gives null if that widget
        // is not a QToolButton; the check below stops the test before it is used.
        const auto* button = qobject_cast<QToolButton*>(main.bars.tlbBrowser()->widgetForAction(attachment));
        QVERIFY(button != nullptr);
        QCOMPARE(button->popupMode(), QToolButton::MenuButtonPopup);
        QCOMPARE(attachment->menu(), main.bars.menu("mnuAttachment"));
    }

    void theBrowserToolbarSitsInItsHostAboveTheBrowser() {
        MainWindow main(Settings{});
        QCOMPARE(main.bars.tlbBrowser()->objectName(), QStringLiteral("tlbBrowser"));
        QCOMPARE(main.bars.tlbBrowser()->parentWidget(), main.host());
    }

    void everyCommandReachesTheDispatchByItsKey_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("dispatched");
        for (const Command& command : kCommands) {
            QTest::newRow(command.key) << QString(command.key) << command.dispatched;
        }
    }
    // Triggers one command per row while handlers listen on every key of kCommands. A command that
    // went out under a wrong key, twice, or to several handlers would therefore show in the
    // received list.
    void everyCommandReachesTheDispatchByItsKey() {
        QFETCH(QString, key);
        QFETCH(bool, dispatched);
        MainWindow main(Settings{});
        QStringList received;
        for (const Command& command : kCommands) {
            // The entry is captured by value, so the handler keeps its own key after the loop
            // variable is gone. The list is captured by reference and fills up when a handler
            // runs.
            main.dispatch.on(command.key, [&received, command] { received << command.key; });
        }
        QAction* item = main.bars.action(key);
        // A disabled QAction ignores trigger(), so without this line a button such as supprimer
        // would send nothing and the row would fail for the wrong reason.
        item->setEnabled(true); // as the selection would for the buttons disabled at load
        item->trigger();
        // For mnuImporterFlux the list must be exactly that one key; for mnuQuitter, which the
        // bars carry out themselves, it must stay empty.
        QCOMPARE(received, dispatched ? QStringList{key} : QStringList{});
    }

    // Four shortcuts in three widgets give twelve rows. The widget with the focus sees a key
    // before the window's shortcuts can be sure of it, so the same shortcut can work in a list and
    // fail in a line edit.
    void theShortcutsRunTheirMenuCommands_data() {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QKeySequence>("shortcut");
        QTest::addColumn<QString>("key");
        // The address box has the focus at start; a line edit takes Ctrl+E and Ctrl+F for itself.
        for (const char* focus : {"txtURL", "tvwFavoris", "lvwItems"}) {
            QTest::addRow("Ctrl+I in %s", focus) << focus << QKeySequence("Ctrl+I") << "mnuImporterFlux";
            QTest::addRow("Ctrl+E in %s", focus) << focus << QKeySequence("Ctrl+E") << "mnuExporterFlux";
            QTest::addRow("Ctrl+F in %s", focus)
                << focus << QKeySequence("Ctrl+F") << "mnuRechercherFeedster";
            QTest::addRow("Ctrl+N in %s", focus) << focus << QKeySequence("Ctrl+N") << "mnuNonLuSuivant";
        }
    }
    // Types the shortcut into the focused widget and expects one dispatch, under the key of the
    // menu item that owns the shortcut.
    void theShortcutsRunTheirMenuCommands() {
        QFETCH(QString, focus);
        QFETCH(QKeySequence, shortcut);
        QFETCH(QString, key);
        MainWindow main(Settings{});
        QStringList received;
        for (const Command& command : kCommands) {
            main.dispatch.on(command.key, [&received, command] { received << command.key; });
        }
        // Comes before setFocus(), because a widget only truly holds the keyboard focus while its
        // window is active.
        showActive(main.window);
        QWidget* focused = main.window.findChild<QWidget*>(focus);
        focused->setFocus();
        // The focus may arrive only after events are processed, so the test waits for it; keys
        // sent too early would not go through the widget named in the row.
        QTRY_VERIFY(focused->hasFocus());

        QTest::keySequence(focused, shortcut);

        QCOMPARE(received, QStringList{key});
    }

    void theAddressBoxKeepsTheKeysItEditsWith_data() {
        QTest::addColumn<QKeySequence>("keys");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("text");
        QTest::newRow("select all") << QKeySequence(QKeySequence::SelectAll) << "http://a.test/"
                                    << "http://a.test/";
        QTest::newRow("cut the selection") << QKeySequence(QKeySequence::Cut) << ""
                                           << "http://a.test";
    }
    void theAddressBoxKeepsTheKeysItEditsWith() {
        QFETCH(QKeySequence, keys);
        QFETCH(QString, selected);
        QFETCH(QString, text);
        MainWindow main(Settings{});
        QStringList received;
        for (const Command& command : kCommands) {
            // The handlers are there to prove that nothing arrives: a key taken by the bars as
            // well as by the box would leave an entry in the list.
            main.dispatch.on(command.key, [&received, command] { received << command.key; });
        }
        showActive(main.window);
        QLineEdit* box = main.window.txtURL();
        box->setFocus();
        QTRY_VERIFY(box->hasFocus());
        box->setText(QStringLiteral("http://a.test/"));
        // The text has 14 characters, so the selection starts at index 13 and is 1 long. It is set
        // after the focus has arrived and after setText(), which clears an earlier selection.
        box->setSelection(static_cast<int>(box->text().size()) - 1, 1); // the last "/"

        QTest::keySequence(box, keys);

        QCOMPARE(box->selectedText(), selected);
        QCOMPARE(box->text(), text);
        QCOMPARE(received, QStringList());
    }

    void theOpenFilePictureShowsBesideTheAddressBoxAtTheToolbarsSize_data() {
        QTest::addColumn<bool>("smallToolbars");
        QTest::newRow("small toolbars") << true;
        QTest::newRow("large toolbars") << false;
    }
    // Checks what is drawn, not only the widget's properties: the label is grabbed from the shown
    // window, so a picture that is present but blank or hidden fails.
    void theOpenFilePictureShowsBesideTheAddressBoxAtTheToolbarsSize() {
        QFETCH(bool, smallToolbars);
        MainWindow main(WithAppearance(true, smallToolbars));
        showActive(main.window);
        QLabel* picture = main.window.Image1();
        const int side = smallToolbars ? 16 : 24;
        QVERIFY(picture->isVisible());
        // The label may be larger than its picture, so the side of 16 or 24 is a lower bound.
        QVERIFY(picture->width() >= side && picture->height() >= side);
        // The folder's yellow is on screen at the picture's centre.
        const QImage shown = picture->grab().toImage();
        const QColor centre = shown.pixelColor(shown.width() / 2, shown.height() / 2);
        // Uses bounds in place of one exact colour, so a shade may vary a little. A yellow such as
        // (255, 200, 80) passes, while white (255, 255, 255) fails on its blue part. The name of
        // the colour is printed on failure.
        QVERIFY2(centre.red() > 200 && centre.green() > 150 && centre.blue() < 120,
                 qPrintable(centre.name()));
    }

    // Gathers the menu bar's own actions and those of every QMenu below the window. findChildren()
    // searches at any depth, so submenus are included, and so is the tree's pop-up, whose parent
    // is tvwFavoris.
    void noSeparatorShowsACaption() {
        MainWindow main(WithAppearance(false, true));
        QList<QAction*> items = main.window.mainMenuBar()->actions();
        for (const QMenu* menu : main.window.findChildren<QMenu*>()) {
            items += menu->actions();
        }
        int separators = 0;
        for (const QAction* item : items) {
            if (item->isSeparator()) {
                ++separators;
                QVERIFY2(item->text().isEmpty(), qPrintable(item->objectName() + ": " + item->text()));
            }
        }
        // Guards the loop above: if no separator were found, its checks would never run and the
        // test would pass without testing anything.
        QVERIFY(separators > 0);
    }

    void quitterClosesTheWindowLikeTheCloseBox_data() {
        QTest::addColumn<bool>("byShortcut");
        QTest::newRow("menu item") << false;
        QTest::newRow("Ctrl+Q") << true;
    }
    // Takes both ways of quitting, the menu action and Ctrl+Q, and expects the closing signal of
    // the window once and the window hidden afterwards. The spy is attached before the command, so
    // the signal cannot be missed.
    void quitterClosesTheWindowLikeTheCloseBox() {
        QFETCH(bool, byShortcut);
        MainWindow main(Settings{});
        showActive(main.window);
        QSignalSpy closing(&main.window, &frmPrinc::closing);
        if (byShortcut) {
            QTest::keySequence(&main.window, QKeySequence("Ctrl+Q"));
        } else {
            main.bars.action("mnuQuitter")->trigger();
        }
        QTRY_COMPARE(closing.count(), 1);
        QVERIFY(!main.window.isVisible());
    }

    // Two rows change the style and two choose the one already in use, which must leave the look,
    // the marks and the setting as they are.
    void theStyleSwitchSetsTheLookTheMarksAndTheSetting_data() {
        QTest::addColumn<bool>("officeAtLoad");
        QTest::addColumn<QString>("key");
        QTest::newRow("Office XP to standard") << true << "mnuStandard";
        QTest::newRow("standard to Office XP") << false << "mnuOffice";
        QTest::newRow("Office XP again") << true << "mnuOffice";
        QTest::newRow("standard again") << false << "mnuStandard";
    }
    // Records the style sheets and an image of the main bar, triggers the command, then compares
    // the marks, the setting, the pixels and the sheets with what the chosen key calls for.
    void theStyleSwitchSetsTheLookTheMarksAndTheSetting() {
        QFETCH(bool, officeAtLoad);
        QFETCH(QString, key);
        const bool office = key == QLatin1String("mnuOffice");
        MainWindow main(WithAppearance(officeAtLoad, true));
        // These three pop-ups keep the look they were built with when the style is switched,
        // unlike mnuPopUpListView, which is restyled with the bars. Their sheets are saved here
        // and compared at the end.
        QStringList builtLooks;
        for (const char* pop : {"mnuPopUpListViewHeader", "mnuTreeView", "mnuAttachment"}) {
            builtLooks << main.bars.menu(pop)->styleSheet();
        }
        // The window gets a fixed size and is exposed before the first grab, so the two images
        // differ only through the command and not through a late layout.
        main.window.resize(800, 600);
        main.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main.window));
        const QImage before = main.window.cToolbar1()->grab().toImage();

        main.bars.action(key)->trigger();

        checkMarks(main, office, true);
        QCOMPARE(main.settings.officeStyle, office);
        // The images must be equal exactly when the style did not change. From Office XP to
        // mnuStandard, office is false and officeAtLoad is true, so the right side is false and
        // the picture must differ.
        QCOMPARE(main.window.cToolbar1()->grab().toImage() == before, office == officeAtLoad);
        for (QWidget* changed : std::initializer_list<QWidget*>{
                 main.window.tbrMenu(), main.window.mainMenuBar(), main.window.cToolbar1(),
                 main.bars.tlbBrowser(), main.bars.menu("mnuPopUpListView")}) {
            QCOMPARE(changed->styleSheet().isEmpty(), !office);
        }
        QStringList looks;
        for (const char* pop : {"mnuPopUpListViewHeader", "mnuTreeView", "mnuAttachment"}) {
            looks << main.bars.menu(pop)->styleSheet();
        }
        QCOMPARE(looks, builtLooks);
    }

    void theSizeSwitchSetsCaptionsPicturesHostAndTheSetting_data() {
        QTest::addColumn<bool>("smallAtLoad");
        QTest::addColumn<QString>("key");
        QTest::newRow("small to large") << true << "mnuTBGrande";
        QTest::newRow("large to small") << false << "mnuTBPetite";
        QTest::newRow("small again") << true << "mnuTBPetite";
        QTest::newRow("large again") << false << "mnuTBGrande";
    }
    // The style is Office XP in all rows, so only the size varies. The window is shown first,
    // because the last check reads the positions that its layout gave to the panes.
    void theSizeSwitchSetsCaptionsPicturesHostAndTheSetting() {
        QFETCH(bool, smallAtLoad);
        QFETCH(QString, key);
        const bool smallToolbars = key == QLatin1String("mnuTBPetite");
        MainWindow main(WithAppearance(true, smallAtLoad));
        main.window.resize(800, 600);
        main.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main.window));

        main.bars.action(key)->trigger();

        checkMarks(main, true, smallToolbars);
        QCOMPARE(main.settings.smallToolbars, smallToolbars);
        checkToolbarSize(main, smallToolbars);
        // The panes were placed again: the browser starts right below the host.
        QCOMPARE(main.window.WebBrowser1()->geometry().top(), main.host()->geometry().bottom() + 1);
    }

    // The widths stand in column order, and 0 means a hidden column. The rows hide columns in the
    // middle, at the end and at the start, so a mark shifted by one column is noticed.
    void theHeaderPopUpMarksTheColumnsThatHaveAWidth_data() {
        QTest::addColumn<QList<int>>("widths");
        QTest::newRow("all shown") << QList<int>{250, 16, 100, 100, 100, 100};
        QTest::newRow("dates hidden") << QList<int>{250, 16, 0, 0, 100, 100};
        QTest::newRow("title only") << QList<int>{250, 0, 0, 0, 0, 0};
        QTest::newRow("title hidden") << QList<int>{0, 16, 100, 100, 100, 100};
    }
    void theHeaderPopUpMarksTheColumnsThatHaveAWidth() {
        QFETCH(QList<int>, widths);
        Settings settings;
        // Fills the settings before the window is built, because the marks are expected right
        // after construction. The loop runs over the settings' own columns, so a row must list at
        // least that many widths; the casts bridge the different index and element types.
        for (std::size_t column = 0; column < settings.columnWidth.size(); ++column) {
            settings.columnWidth[column] = static_cast<std::int16_t>(widths[static_cast<qsizetype>(column)]);
        }
        MainWindow main(settings);
        const QList<QAction*> items = main.bars.menu("mnuPopUpListViewHeader")->actions();
        QCOMPARE(items.size(), widths.size());
        for (qsizetype column = 0; column < items.size(); ++column) {
            QVERIFY(items[column]->isCheckable());
            QCOMPARE(items[column]->isChecked(), widths[column] != 0);
            // The action's data holds a column number that counts from 1, while the list counts
            // from 0: the first item carries 1 and the sixth carries 6.
            QCOMPARE(items[column]->data().toInt(), column + 1);
        }
    }

private:
    // Expects one mark in each pair, so a switch has to clear the old mark as well as set the new
    // one. On a mismatch QCOMPARE leaves only this helper: the row is recorded as failed and the
    // caller goes on.
    static void checkMarks(const MainWindow& main, bool office, bool smallToolbars) {
        QCOMPARE(main.bars.action("mnuOffice")->isChecked(), office);
        QCOMPARE(main.bars.action("mnuStandard")->isChecked(), !office);
        QCOMPARE(main.bars.action("mnuTBPetite")->isChecked(), smallToolbars);
        QCOMPARE(main.bars.action("mnuTBGrande")->isChecked(), !smallToolbars);
    }

    // Ties together the three things that change with the size: captions under the pictures only
    // on large bars, pictures of 16 or 24 pixels, and a host of 26 or 50 pixels to hold them.
    static void checkToolbarSize(const MainWindow& main, bool smallToolbars) {
        for (const QToolBar* toolbar : {main.window.cToolbar1(), main.bars.tlbBrowser()}) {
            QCOMPARE(toolbar->toolButtonStyle(),
                     smallToolbars ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextUnderIcon);
            QCOMPARE(toolbar->iconSize(), smallToolbars ? QSize(16, 16) : QSize(24, 24));
        }
        QCOMPARE(main.host()->height(), smallToolbars ? 26 : 50);
    }

    // activateWindow() is only a request to the window system, so the helper waits until the
    // window really is active before focus is set or keys are sent.
    static void showActive(QWidget& window) {
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }
};

// Creates the QApplication that widgets need and runs the slots. The .moc file is included below
// because the Q_OBJECT class is declared in a .cpp file, and its meta-object code must see that
// declaration.
QTEST_MAIN(CommandBarsTest)
#include "CommandBarsTest.moc"
