/*
 * Builds the main window's menus, pop-ups and two toolbars from constant tables and turns a click
 * on an entry into a command. A row with a key becomes a QAction filed under that key in
 * m_actions; submenus and pop-ups are also filed in m_menus, and later steps look both up by key.
 * Run() handles quitting, the style and the toolbar size itself and passes other keys to the
 * command dispatch. Menus must be built before toolbars, and both before a style or size is
 * applied. The address box is filtered so that menu shortcuts still work while it has the focus.
 */
#include "app/ui/CommandBars.h"

#include <array>
#include <cstddef>
#include <optional>
#include <span>

#include <QAction>
#include <QActionGroup>
#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include "app/core/Settings.h"
#include "app/ui/frmPrinc.h"
#include "support/ui/CommandDispatch.h"
#include "support/ui/CommandKeys.h"
#include "support/ui/Pictures.h"

namespace tamsik {
namespace {

// A Command gets a plain QAction and ends in Run(); a Submenu gets a QMenu, whose own menu action
// stands for it in the parent; a Separator is an action that is never connected.
enum class Entry { Command, Submenu, Separator };

// One row of a menu table. The key serves as object name, as lookup key in m_actions and m_menus,
// and as the command name given to Run(), so two rows must not share one unless it is empty.
struct MenuEntry {
    Entry kind;
    const char* key; // empty for the separators that have none
    const char* caption;
    // Key of a Submenu row that stands earlier in the same table.
    const char* parent; // empty at the top of the menu
    // Parsed by QKeySequence; a row that leaves it out gets an empty sequence, which
    // IsMenuShortcut() skips.
    const char* shortcut = "";
    std::optional<MenuPicture> picture = std::nullopt;
};

// Rows are added in table order, which is both the order on screen and the order of lookup: a
// submenu must come before its children. "Avec Feedster", for instance, hangs under "Rechercher",
// which hangs under "&Outils", and each of these is found only because its row was handled before.
// An ampersand marks the letter that works as the mnemonic, the t in "Op&tions".
constexpr std::array kMainMenu{
    MenuEntry{Entry::Submenu, command::kFileMenu, "&Fichier", ""},
    MenuEntry{Entry::Command, command::kImportFeeds, "&Importer des flux RSS...", command::kFileMenu,
              "Ctrl+I"},
    MenuEntry{Entry::Command, command::kExportFeeds, "&Exporter mes flux RSS...", command::kFileMenu,
              "Ctrl+E"},
    MenuEntry{Entry::Separator, "mnuSepFichier1", "-", command::kFileMenu},
    MenuEntry{Entry::Command, command::kQuit, "&Quitter", command::kFileMenu, "Ctrl+Q"},
    MenuEntry{Entry::Submenu, command::kViewMenu, "&Affichage", ""},
    MenuEntry{Entry::Submenu, command::kStyleMenu, "&Style", command::kViewMenu},
    MenuEntry{Entry::Command, command::kStandardStyle, "Standard", command::kStyleMenu},
    MenuEntry{Entry::Command, command::kOfficeStyle, "Office XP", command::kStyleMenu},
    MenuEntry{Entry::Submenu, command::kToolbarSizeMenu, "&Barre d'outils", command::kViewMenu},
    MenuEntry{Entry::Command, command::kLargeToolbars, "Grandes", command::kToolbarSizeMenu},
    MenuEntry{Entry::Command, command::kSmallToolbars, "Petites", command::kToolbarSizeMenu},
    MenuEntry{Entry::Separator, "mnuSepAffichage1", "-", command::kViewMenu},
    MenuEntry{Entry::Command, command::kNextUnread, "Message non lu suivant", command::kViewMenu, "Ctrl+N"},
    MenuEntry{Entry::Submenu, command::kToolsMenu, "&Outils", ""},
    MenuEntry{Entry::Command, command::kUpdateAll, "Tout mettre à jour", command::kToolsMenu},
    MenuEntry{Entry::Command, command::kSyncAccount, "Compte de synchronisation…", command::kToolsMenu},
    MenuEntry{Entry::Separator, "mnuSepOutils1", "-", command::kToolsMenu},
    MenuEntry{Entry::Submenu, command::kSearchMenu, "Rechercher", command::kToolsMenu},
    MenuEntry{Entry::Command, command::kSearchFeedster, "Avec Feedster", command::kSearchMenu, "Ctrl+F"},
    MenuEntry{Entry::Command, command::kSearchDayPop, "Avec DayPop", command::kSearchMenu},
    MenuEntry{Entry::Command, command::kSearchWeb, "Via le web", command::kSearchMenu},
    MenuEntry{Entry::Separator, "mnuSepOutils2", "-", command::kToolsMenu},
    MenuEntry{Entry::Command, command::kOptions, "Op&tions", command::kToolsMenu},
    MenuEntry{Entry::Submenu, command::kHelpMenu, "&Aide", ""},
    MenuEntry{Entry::Command, command::kHelpContents, "&Sommaire", command::kHelpMenu},
    MenuEntry{Entry::Separator, "", "-", command::kHelpMenu},
    MenuEntry{Entry::Submenu, command::kMakerWebMenu, "&Orvek sur le web", command::kHelpMenu},
    MenuEntry{Entry::Command, command::kMakerHome, "&Accueil", command::kMakerWebMenu},
    MenuEntry{Entry::Command, command::kMakerProductInfo, "&Informations sur le produit",
              command::kMakerWebMenu},
    MenuEntry{Entry::Command, command::kMakerFaq, "FAQ", command::kMakerWebMenu},
    MenuEntry{Entry::Separator, "", "-", command::kHelpMenu},
    MenuEntry{Entry::Command, command::kAbout, "À &propos...", command::kHelpMenu},
};

// Only the pictures given here are set; rows without one keep no icon. "Marquer" is a submenu
// inside a pop-up and follows the same parent-first rule as the main menu.
constexpr std::array kListViewPopUp{
    MenuEntry{Entry::Command, command::kDeleteItem, "Supprimer", "", "", MenuPicture::Delete},
    MenuEntry{Entry::Separator, "mnuPopLvwSep1", "-", ""},
    MenuEntry{Entry::Submenu, command::kMarkMenu, "Marquer", ""},
    MenuEntry{Entry::Command, command::kMarkAsRead, "Comme lu", command::kMarkMenu},
    MenuEntry{Entry::Command, command::kMarkAsUnread, "Comme non lu", command::kMarkMenu},
    MenuEntry{Entry::Command, command::kMarkAllItemsRead, "Tout marquer comme lu", ""},
};

// In the order of the item list's columns: each item's data is its column's number, from 1.
constexpr std::array kListViewHeaderPopUp{
    MenuEntry{Entry::Command, command::kTitleColumn, "Titre", ""},
    MenuEntry{Entry::Command, command::kReadColumn, "Lu/Non-Lu", ""},
    MenuEntry{Entry::Command, command::kPublicationDateColumn, "Date de publication", ""},
    MenuEntry{Entry::Command, command::kDownloadDateColumn, "Date de téléchargement", ""},
    MenuEntry{Entry::Command, command::kAuthorColumn, "Auteur", ""},
    MenuEntry{Entry::Command, command::kCategoryColumn, "Catégorie", ""},
};
// BuildMenus() uses a row's position as an index into the stored column widths, so a column added
// to the list without its row here must stop the build.
static_assert(kListViewHeaderPopUp.size() == kColumnCount);

// The only pop-up table with a shortcut: Ctrl+Shift+R is registered on the window as well, so that
// it works while this menu is closed.
constexpr std::array kTreeViewPopUp{
    MenuEntry{Entry::Command, command::kRefreshNode, "Rafraichir", "", "", MenuPicture::Refresh},
    MenuEntry{Entry::Command, command::kMarkAllRead, "Tout marquer comme lu", "", "Ctrl+Shift+R"},
    MenuEntry{Entry::Command, command::kDeleteNode, "Supprimer", "", "", MenuPicture::Delete},
    MenuEntry{Entry::Command, command::kNodeProperties, "Propriétés", "", "", MenuPicture::Properties},
    MenuEntry{Entry::Separator, "mnuTreeViewSep1", "-", ""},
    MenuEntry{Entry::Command, command::kNewFolder, "Nouveau dossier", "", "", MenuPicture::NewFolder},
};

// One row of a toolbar table. Caption and tool tip are separate because small toolbars hide the
// caption.
struct ButtonEntry {
    const char* key; // empty for a separator
    const char* caption = "";
    const char* toolTip = "";
    // The default only fills the separator rows; addButtons moves on before reading it for them.
    ToolbarPicture picture = ToolbarPicture::Refresh;
    // Applied once, when the button is made; nothing here changes it afterwards.
    bool enabledAtLoad = true;
};

// The tree selection and the feed on display enable these.
constexpr std::array kMainToolbar{
    ButtonEntry{command::kRefresh, "Actualiser", "Actualiser", ToolbarPicture::Refresh, false},
    ButtonEntry{command::kDelete, "Supprimer", "Supprimer", ToolbarPicture::Delete, false},
    ButtonEntry{command::kProperties, "Propriétés", "Propriétés", ToolbarPicture::Properties, false},
    ButtonEntry{command::kAdd, "Ajouter", "Ajouter", ToolbarPicture::AddSubscription, false},
};

// Navigation and the system browser are enabled from the start, while mail, comments and the
// attachment start disabled. The two rows without a key are separators.
constexpr std::array kBrowserToolbar{
    ButtonEntry{command::kBack, "Précédent", "Précédent", ToolbarPicture::Back},
    ButtonEntry{command::kForward, "Suivant", "Suivant", ToolbarPicture::Forward},
    ButtonEntry{command::kReloadPage, "Actualiser", "Actualiser", ToolbarPicture::Refresh},
    ButtonEntry{command::kStop, "Arrêter", "Arrêter", ToolbarPicture::Stop},
    ButtonEntry{""},
    ButtonEntry{command::kOpenInSystemBrowser, "Ouvrir", "Ouvrir dans le navigateur du système",
                ToolbarPicture::OpenInSystemBrowser},
    ButtonEntry{command::kSendMail, "Envoyer", "Envoyer la new par mail", ToolbarPicture::SendMail, false},
    ButtonEntry{""},
    ButtonEntry{command::kComments, "Commentaires", "Ajouter un commentaire", ToolbarPicture::Comments,
                false},
    ButtonEntry{command::kAttachment, "Pièce jointe", "Pièce jointe", ToolbarPicture::Attachment, false},
};

constexpr int kSmallIcons = 16;
constexpr int kLargeIcons = 24;
// Heights of the strip that holds the browser toolbar. From small to large the icons grow by 8
// pixels but the strip by 24, as the large buttons also carry their caption under the icon.
constexpr int kSmallHostHeight = 26;
constexpr int kLargeHostHeight = 50;

// Flat buttons that only show a frame under the mouse, light menus with a strip behind their
// pictures. The standard look is the platform's own style, without a sheet.
const char* const kOfficeXpSheet = R"(
QToolBar { background: #f7f6f2; border: none; spacing: 1px; padding: 1px; }
QToolBar::separator { background: #c5c2b8; width: 1px; margin: 3px 4px; }
QToolButton { background: transparent; border: 1px solid transparent; border-radius: 0; padding: 2px; }
QToolButton:hover { background: #c1d2ee; border-color: #316ac5; }
QToolButton:pressed, QToolButton:checked { background: #98b5e2; border-color: #316ac5; }
QToolButton:disabled { color: #a7a7a0; }
QToolButton[popupMode="1"] { padding-right: 12px; }
QToolButton::menu-button { border: 1px solid transparent; width: 11px; }
QToolButton::menu-button:hover { border-color: #316ac5; }
QMenuBar { background: #f7f6f2; }
QMenuBar::item { background: transparent; border: 1px solid transparent; padding: 2px 7px; }
QMenuBar::item:selected { background: #c1d2ee; border-color: #316ac5; }
QMenuBar::item:pressed { background: #fcfcf9; border-color: #8a867a; }
QMenu { background-color: #fcfcf9; background-image: url(:/icons/menu-margin.svg);
        background-repeat: repeat-y; background-position: left; border: 1px solid #8a867a; padding: 1px; }
QMenu::item { background: transparent; border: 1px solid transparent; color: #000000;
              padding: 3px 20px 3px 32px; }
QMenu::item:selected { background: #c1d2ee; border-color: #316ac5; }
QMenu::item:disabled { color: #a7a7a0; }
QMenu::icon { subcontrol-origin: border; subcontrol-position: left center; left: 5px; }
QMenu::indicator { subcontrol-origin: border; subcontrol-position: left center; left: 5px; }
QMenu::separator { height: 1px; background: #c5c2b8; margin: 2px 2px 2px 32px; }
)";

// Setting the null string on a widget removes a sheet set earlier, so callers use the same call to
// switch the Office look on and off.
QString StyleSheet(bool office) {
    return office ? QString::fromUtf8(kOfficeXpSheet) : QString();
}

} // namespace

// Becomes a child of the window and keeps references to the settings and the dispatch, so both
// must outlive the window; Application declares them before it for that reason of destruction
// order. The order of the calls matters: BuildToolbars() needs the attachment pop-up from
// BuildMenus(), and ShowStyle() and ShowToolbarSize() use the browser toolbar that BuildToolbars()
// creates.
CommandBars::CommandBars(frmPrinc& window, Settings& settings, CommandDispatch& dispatch)
    : QObject(&window)
    , m_window(window)
    , m_settings(settings)
    , m_dispatch(dispatch) {
    setObjectName("CommandBars");
    BuildMenus();
    BuildToolbars();
    ShowStyle(settings.officeStyle);
    ShowToolbarSize(settings.smallToolbars);

    // A line edit takes Ctrl+E, Ctrl+F and the like for itself (the end of the line, a character
    // forward); the menus' shortcuts must work from the address box, which has the focus at start.
    m_window.txtURL()->installEventFilter(this);

    // Runs last, over what the tables have put into m_actions by now. An action added later, to
    // the attachment pop-up for example, is not connected here.
    for (auto found = m_actions.cbegin(); found != m_actions.cend(); ++found) {
        QAction* item = found.value();
        // Keyed separators such as "mnuSepFichier1" are in the map too, and a submenu's action is
        // filed under the same key as its menu; neither is a command.
        if (!item->isSeparator() && !m_menus.contains(found.key())) {
            // The key is copied into the lambda because the iterator moves on. The signal is
            // triggered, not toggled, so the setChecked() calls in this class do not run a command
            // again.
            connect(item, &QAction::triggered, this, [this, key = found.key()] { Run(key); });
        }
    }
}

CommandBars::~CommandBars() = default;

// Fills the menu bar and the pop-ups through two local helpers: addEntries turns table rows into
// actions below a root widget, and popUp creates a named menu, fills it and registers its
// shortcuts.
void CommandBars::BuildMenus() {
    // Each menu is a child of the one it opens from, so that it takes that one's look.
    const auto addEntries = [this](QWidget* root, std::span<const MenuEntry> entries) {
        for (const MenuEntry& entry : entries) {
            const QString key = QString::fromUtf8(entry.key);
            // A row without a parent goes straight into the root. Otherwise the parent must
            // already be in m_menus: value() returns null for an unknown key, and the addAction()
            // below would then be called on a null pointer.
            QWidget* container =
                *entry.parent == '\0' ? root : m_menus.value(QString::fromUtf8(entry.parent));
            QAction* item = nullptr;
            if (entry.kind == Entry::Submenu) {
                auto* submenu = new QMenu(QString::fromUtf8(entry.caption), container);
                submenu->setObjectName(key);
                m_menus.insert(key, submenu);
                // The menu owns this action; adding it to the container is what makes the submenu
                // appear there.
                item = submenu->menuAction();
            } else {
                // A separator's caption "-" only says what it is: a style that draws a separator's
                // text (a section title) would show it.
                const bool separator = entry.kind == Entry::Separator;
                item = new QAction(separator ? QString() : QString::fromUtf8(entry.caption), container);
                item->setSeparator(separator);
                item->setShortcut(QKeySequence(QString::fromUtf8(entry.shortcut)));
                if (entry.picture) {
                    item->setIcon(Pictures::menu(*entry.picture));
                }
            }
            item->setObjectName(key);
            container->addAction(item);
            // The help menu has two separators without a key; filed under the same empty key, one
            // would replace the other.
            if (!key.isEmpty()) {
                m_actions.insert(key, item);
            }
        }
    };
    const auto popUp = [this, &addEntries](const char* name, QWidget* owner,
                                           std::span<const MenuEntry> entries) {
        auto* menu = new QMenu(owner);
        menu->setObjectName(name);
        m_menus.insert(menu->objectName(), menu);
        addEntries(menu, entries);
        // A pop-up is seldom open: its shortcuts work through the window.
        for (const MenuEntry& entry : entries) {
            if (*entry.shortcut != '\0') {
                // An action inside a closed menu is not reachable by its shortcut unless a visible
                // widget also holds it. The lookup works because addEntries has just filed the
                // action.
                m_window.addAction(m_actions.value(QString::fromUtf8(entry.key)));
            }
        }
        return menu;
    };

    QMenuBar* menuBar = m_window.mainMenuBar();
    addEntries(menuBar, kMainMenu);
    // Must follow addEntries, which creates the four actions that the two pairs look up.
    ExclusivePair(command::kOfficeStyle, command::kStandardStyle, m_settings.officeStyle);
    ExclusivePair(command::kSmallToolbars, command::kLargeToolbars, m_settings.smallToolbars);

    popUp(command::kItemListPopUp, &m_window, kListViewPopUp);
    QMenu* header = popUp(command::kColumnsPopUp, &m_window, kListViewHeaderPopUp);
    const QList<QAction*> columns = header->actions();
    for (qsizetype column = 0; column < columns.size(); ++column) {
        // "Titre" at index 0 gets 1 and "Catégorie" at index 5 gets 6, while the width below is
        // still read with the index from 0.
        columns[column]->setData(static_cast<int>(column + 1));
        columns[column]->setCheckable(true);
        // A stored width of 0 stands for a hidden column, as ShutdownApp() writes it, so its entry
        // starts unchecked.
        columns[column]->setChecked(m_settings.columnWidth[static_cast<std::size_t>(column)] != 0);
    }
    popUp(command::kTreePopUp, m_window.tvwFavoris(), kTreeViewPopUp);
    // Created without entries, yet needed now: BuildToolbars() hangs it on the attachment button.
    popUp(command::kAttachmentPopUp, &m_window, {});

    // Built once in the look of the start; only some of them follow a later change.
    const QString sheet = StyleSheet(m_settings.officeStyle);
    for (const char* name : {command::kColumnsPopUp, command::kTreePopUp, command::kAttachmentPopUp}) {
        m_menus.value(name)->setStyleSheet(sheet);
    }
}

// Fills the window's own main toolbar and creates the browser toolbar, which is then handed to the
// window.
void CommandBars::BuildToolbars() {
    const auto addButtons = [this](QToolBar* toolbar, std::span<const ButtonEntry> buttons) {
        for (const ButtonEntry& button : buttons) {
            if (*button.key == '\0') {
                toolbar->addSeparator();
                continue;
            }
            QAction* item =
                toolbar->addAction(Pictures::toolbar(button.picture), QString::fromUtf8(button.caption));
            item->setObjectName(button.key);
            item->setToolTip(QString::fromUtf8(button.toolTip));
            item->setEnabled(button.enabledAtLoad);
            // Buttons share m_actions with the menu entries, so the constructor connects them in
            // the same loop and IsMenuShortcut() and button() see them too. A key already used by
            // a menu row would replace that row's action and leave it unconnected.
            m_actions.insert(item->objectName(), item);
        }
    };

    addButtons(m_window.cToolbar1(), kMainToolbar);

    m_tlbBrowser = new QToolBar(&m_window);
    m_tlbBrowser->setObjectName("tlbBrowser");
    m_tlbBrowser->setMovable(false);
    m_tlbBrowser->setFloatable(false);
    addButtons(m_tlbBrowser, kBrowserToolbar);
    // The button itself is a command; its arrow lists the attachments of the item on display.
    QAction* attachment = m_actions.value(command::kAttachment);
    attachment->setMenu(m_menus.value(command::kAttachmentPopUp));
    // The toolbar makes its button when the action is added, so this can only be looked up after
    // addButtons.
    if (auto* button = qobject_cast<QToolButton*>(m_tlbBrowser->widgetForAction(attachment))) {
        // The Office sheet pads buttons whose popupMode is "1", the value of this mode, to leave
        // room for the arrow. The mode is set before ShowStyle() first applies the sheet.
        button->setPopupMode(QToolButton::MenuButtonPopup);
    }
    m_window.setBrowserToolbar(m_tlbBrowser);
}

// Watches the address box. Before a key press is matched against shortcuts, Qt sends the focused
// widget a ShortcutOverride, and a widget that accepts it keeps the key. With Ctrl+F,
// IsMenuShortcut() finds the entry "Avec Feedster", the event is stopped here and the search runs.
bool CommandBars::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride && IsMenuShortcut(*static_cast<QKeyEvent*>(event))) {
        // Ignored, the key goes to the shortcut of the menu instead of the box.
        event->ignore();
        // Stops the event before the line edit can accept it and so claim the key.
        return true;
    }
    return QObject::eventFilter(watched, event);
}

// Tells whether a key press belongs to a menu entry rather than to text editing. Toolbar actions
// and pop-up entries are searched too, so Ctrl+Shift+R from the tree's pop-up counts.
bool CommandBars::IsMenuShortcut(const QKeyEvent& key) const {
    // These stay with the box even if an entry had the same shortcut: Ctrl+C in the address box
    // must copy the address.
    for (QKeySequence::StandardKey editing : {QKeySequence::SelectAll, QKeySequence::Copy,
                                              QKeySequence::Paste, QKeySequence::Cut, QKeySequence::Undo}) {
        if (key.matches(editing)) {
            return false;
        }
    }
    const QKeySequence pressed(key.keyCombination());
    for (const QAction* item : m_actions) {
        // Most entries have no shortcut, and an empty sequence must not count as a match.
        if (!item->shortcut().isEmpty() && item->shortcut() == pressed) {
            return true;
        }
    }
    return false;
}

// Returns the widget that shows a command on either toolbar. It is null for an unknown key and for
// a command that is only in a menu, such as quitting.
QWidget* CommandBars::button(const QString& key) const {
    QAction* shown = action(key);
    if (shown == nullptr) {
        return nullptr;
    }
    for (QToolBar* toolbar : {m_window.cToolbar1(), m_tlbBrowser}) {
        if (QWidget* widget = toolbar->widgetForAction(shown)) {
            return widget;
        }
    }
    return nullptr;
}

// Makes two existing entries behave as a radio pair with exactly one checked. Both keys must
// already be in m_actions, since the results of the lookups are used without a test.
void CommandBars::ExclusivePair(const QString& first, const QString& second, bool firstChecked) {
    auto* group = new QActionGroup(this);
    group->setExclusive(true);
    for (QAction* item : {m_actions.value(first), m_actions.value(second)}) {
        item->setCheckable(true);
        group->addAction(item);
    }
    m_actions.value(first)->setChecked(firstChecked);
    m_actions.value(second)->setChecked(!firstChecked);
}

// Every connected menu entry and button ends here with its key. Style and size are dealt with
// locally because they change only the bars and the settings; the handlers for the rest are
// registered on the dispatch, as LoadMainWindow() does for the import and the options.
void CommandBars::Run(const QString& key) {
    if (key == command::kQuit) {
        // As the close box does, once the menu that was clicked has closed.
        QTimer::singleShot(0, &m_window, [this] { m_window.close(); });
    } else if (key == command::kStandardStyle || key == command::kOfficeStyle) {
        ChangeStyle(key);
    } else if (key == command::kLargeToolbars || key == command::kSmallToolbars) {
        ChangeToolbarSize(key);
    } else {
        m_dispatch.dispatch(key);
    }
}

void CommandBars::ChangeStyle(const QString& key) {
    ShowStyle(key == command::kOfficeStyle);
    m_actions.value(command::kOfficeStyle)->setChecked(key == command::kOfficeStyle);
    m_actions.value(command::kStandardStyle)->setChecked(key == command::kStandardStyle);
    // Kept in memory only; the settings object is the application's, which writes it to params.xml
    // with SaveParams().
    m_settings.officeStyle = key == command::kOfficeStyle;
}

// Applies the look to the bars and the item list's pop-up, at start and at each change. The main
// menu's submenus need no call of their own, being descendants of the menu bar.
void CommandBars::ShowStyle(bool office) {
    const QString sheet = StyleSheet(office);
    for (QWidget* widget :
         std::initializer_list<QWidget*>{m_window.tbrMenu(), m_window.mainMenuBar(), m_window.cToolbar1(),
                                         m_tlbBrowser, m_menus.value(command::kItemListPopUp)}) {
        widget->setStyleSheet(sheet);
    }
}

// Stores the choice first, then resizes from the stored value. The layout comes last because
// ShowToolbarSize() changes the height of the browser toolbar's strip, 26 or 50 pixels, and the
// panes have to be arranged around the new one.
void CommandBars::ChangeToolbarSize(const QString& key) {
    m_actions.value(command::kLargeToolbars)->setChecked(key == command::kLargeToolbars);
    m_actions.value(command::kSmallToolbars)->setChecked(key == command::kSmallToolbars);
    m_settings.smallToolbars = key == command::kSmallToolbars;
    ShowToolbarSize(m_settings.smallToolbars);
    m_window.LayoutPanes();
}

// Sets both toolbars, the strip's height and the open-file picture together, so that they never
// differ in size. The constructor calls it without laying out the panes; only a later change does
// that here.
void CommandBars::ShowToolbarSize(bool smallIcons) {
    for (QToolBar* toolbar : {m_window.cToolbar1(), m_tlbBrowser}) {
        toolbar->setToolButtonStyle(smallIcons ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextUnderIcon);
        toolbar->setIconSize(smallIcons ? QSize(kSmallIcons, kSmallIcons) : QSize(kLargeIcons, kLargeIcons));
    }
    m_window.setBrowserToolbarHostHeight(smallIcons ? kSmallHostHeight : kLargeHostHeight);
    // The open-file picture beside the address box is drawn as a toolbar button is.
    const int side = smallIcons ? kSmallIcons : kLargeIcons;
    QLabel* openFile = m_window.Image1();
    // The screen's pixel ratio is passed along so that the picture stays sharp: at a ratio of 2, a
    // side of 16 asks for a pixmap of 32 device pixels that still takes up 16 in the label.
    openFile->setPixmap(
        Pictures::toolbar(ToolbarPicture::OpenFile).pixmap(QSize(side, side), openFile->devicePixelRatioF()));
}

} // namespace tamsik
