#pragma once

#include <filesystem>
#include <string>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWebEnginePage>

#include "reading/ui/ItemList.h"
#include "subscriptions/ui/HomePageDisplay.h"
#include "support/ui/StatusLine.h"

class QAction;
class QLineEdit;
class QUrl;
class QWebEngineView;
class QWidget;

namespace tamsik {

class BrowserPage;
class CommandDispatch;
class CommandSet;
class FeedDocument;

// The browser pane `WebBrowser1` and its toolbar `tlbBrowser`. Writes the channel and item pages
// of the feed on display into tmp.htm and shows them, with the item's attachment entry and
// comments button; carries out the toolbar's commands; mirrors the browser's back, forward, stop,
// status text and progress in the toolbar and the status bar; offers a followed link that looks
// like a feed for opening as one, and asks before a page opens a pop-up.
//
// Generated and other local pages run without JavaScript, so nothing in them can read a file;
// the program's own pages may load the stylesheet and picture beside them. Web pages the user
// navigates to keep JavaScript.
//
// The view `browser`, the address box, the toolbar, the menus and the status bar belong to the
// main window `window`; this object owns the view's page and is a child of the window. `feed`
// and `dispatch` outlive it; `commands` lives at least as long as the window's children are in
// use, and may go first when the window is destroyed.
class BrowserPane : public QObject, public ItemPageDisplay, public HomePageDisplay {
    Q_OBJECT
public:
    BrowserPane(QWidget& window, QWebEngineView& browser, QLineEdit& address, StatusLine statusLine,
                CommandSet& commands, CommandDispatch& dispatch, const FeedDocument& feed,
                std::filesystem::path dataDirectory);
    ~BrowserPane() override;

    // The list whose current item the comments button acts on; set once both exist.
    void setItemList(const ItemList* list) { m_itemList = list; }

    // Writes the page into tmp.htm whole and shows it; a page that cannot be written is shown
    // from memory instead.
    void ShowChannelPage() override;
    void ShowItemPage(int index) override;
    // The start page home.htm.
    void ShowHomePage() override;

    // tmp.htm in the data directory.
    std::filesystem::path pagePath() const;

private:
    // Writes `text` into tmp.htm and shows it, from memory when the file cannot be written.
    void ShowPage(const std::string& text);
    void ShowAttachment(int index);
    void FollowHistoryState(QWebEnginePage::WebAction command, const char* key);
    void SetButtonEnabled(const char* key, bool enabled);

    void WebBrowser1_DownloadBegin();
    void WebBrowser1_ProgressChange(int progress);
    void WebBrowser1_DocumentComplete();
    void WebBrowser1_StatusTextChange(const QString& text);
    // Asked once the navigation request has returned.
    void WebBrowser1_FeedLinkFollowed(const QUrl& address);
    void WebBrowser1_NewWindow(BrowserPage* popUp);
    void AskToAllowPopUp(const QPointer<BrowserPage>& popUp);

    void OpenInSystemBrowser();
    void ShowComments();
    void tlbBrowser_DropDown();
    void mnuAttachment_Click(QAction* entry);

    QWidget& m_window;
    QLineEdit& m_address;
    StatusLine m_status;
    // The link whose address the status bar shows, empty when none is.
    QString m_hoveredLink;
    CommandSet& m_commands;
    CommandDispatch& m_dispatch;
    const FeedDocument& m_feed;
    std::filesystem::path m_dataDirectory;
    const ItemList* m_itemList = nullptr;
    BrowserPage* m_page = nullptr;
};

} // namespace tamsik
