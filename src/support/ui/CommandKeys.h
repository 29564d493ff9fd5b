#pragma once

namespace tamsik {

// The key of every command of the main window: the menus' items and submenus, the pop-up menus,
// the toolbar buttons. The menus and toolbars are built with them, the panes register what they
// carry out under them (CommandDispatch) and find their items by them (CommandSet).
namespace command {

// The main menu.
inline constexpr const char* kFileMenu = "mnuFichier";
inline constexpr const char* kImportFeeds = "mnuImporterFlux";
inline constexpr const char* kExportFeeds = "mnuExporterFlux";
inline constexpr const char* kQuit = "mnuQuitter";
inline constexpr const char* kViewMenu = "mnuAffichage";
inline constexpr const char* kStyleMenu = "mnuStyle";
inline constexpr const char* kStandardStyle = "mnuStandard";
inline constexpr const char* kOfficeStyle = "mnuOffice";
inline constexpr const char* kToolbarSizeMenu = "mnuToolBarStyle";
inline constexpr const char* kLargeToolbars = "mnuTBGrande";
inline constexpr const char* kSmallToolbars = "mnuTBPetite";
inline constexpr const char* kNextUnread = "mnuNonLuSuivant";
inline constexpr const char* kToolsMenu = "mnuOutils";
inline constexpr const char* kUpdateAll = "mnuMajAll";
inline constexpr const char* kSyncAccount = "mnuCompteSynchro";
inline constexpr const char* kSearchMenu = "mnuRechercher";
inline constexpr const char* kSearchFeedster = "mnuRechercherFeedster";
inline constexpr const char* kSearchDayPop = "mnuRechercherDayPop";
inline constexpr const char* kSearchWeb = "mnuRechercherWeb";
inline constexpr const char* kOptions = "mnuOptions";
inline constexpr const char* kHelpMenu = "mnuAide";
inline constexpr const char* kHelpContents = "mnuAideSommaire";
inline constexpr const char* kMakerWebMenu = "mnuOrvekweb";
inline constexpr const char* kMakerHome = "mnuWebAccueil";
inline constexpr const char* kMakerProductInfo = "mnuWebInfos";
inline constexpr const char* kMakerFaq = "mnuWebFAQ";
inline constexpr const char* kAbout = "mnuApropos";

// The item list's pop-up menu.
inline constexpr const char* kItemListPopUp = "mnuPopUpListView";
inline constexpr const char* kDeleteItem = "mnuPopLvwSupprimer";
inline constexpr const char* kMarkMenu = "mnuPopLvwMark";
inline constexpr const char* kMarkAsRead = "mnuPopLvwMarkAsRead";
inline constexpr const char* kMarkAsUnread = "mnuPopLvwMarkAsUnread";
inline constexpr const char* kMarkAllItemsRead = "mnuPopLvwToutMarquerLu";

// The pop-up menu of the item list's header: one entry per column, in their order.
inline constexpr const char* kColumnsPopUp = "mnuPopUpListViewHeader";
inline constexpr const char* kTitleColumn = "mnuPopLvwHdrTitle";
inline constexpr const char* kReadColumn = "mnuPopLvwHdrRead";
inline constexpr const char* kPublicationDateColumn = "mnuPopLvwHdrPubDate";
inline constexpr const char* kDownloadDateColumn = "mnuPopLvwHdrDownloadDate";
inline constexpr const char* kAuthorColumn = "mnuPopLvwHdrAuthor";
inline constexpr const char* kCategoryColumn = "mnuPopLvwHdrCategory";

// The subscription tree's pop-up menu.
inline constexpr const char* kTreePopUp = "mnuTreeView";
inline constexpr const char* kRefreshNode = "mnuRafraichir";
inline constexpr const char* kDeleteNode = "mnuSupprimer";
inline constexpr const char* kNodeProperties = "mnuProprietes";
inline constexpr const char* kNewFolder = "mnuNouveauDossier";
inline constexpr const char* kMarkAllRead = "mnuToutMarquerLu";

// The main toolbar.
inline constexpr const char* kRefresh = "actualiser";
inline constexpr const char* kDelete = "supprimer";
inline constexpr const char* kProperties = "proprietes";
inline constexpr const char* kAdd = "ajouter";

// The browser toolbar and the attachment menu that drops down from it.
inline constexpr const char* kBack = "browser_precedent";
inline constexpr const char* kForward = "browser_suivant";
inline constexpr const char* kReloadPage = "browser_actualiser";
inline constexpr const char* kStop = "browser_arreter";
inline constexpr const char* kOpenInSystemBrowser = "browser_ouvrir";
inline constexpr const char* kSendMail = "send_mail";
inline constexpr const char* kComments = "browser_comments";
inline constexpr const char* kAttachment = "browser_attachment";
inline constexpr const char* kAttachmentPopUp = "mnuAttachment";

// Enter in the address box, also run by the command line and by a feed link accepted in a page.
inline constexpr const char* kOpenAddress = "txtURL_Enter";

} // namespace command
} // namespace tamsik
