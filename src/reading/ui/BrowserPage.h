#pragma once

#include <QList>
#include <QString>
#include <QUrl>
#include <QWebEnginePage>

namespace tamsik {

// The page of the browser pane, and of each pop-up it lets open. Before every main-frame
// navigation it sets what the coming document may do: web pages (http, https) run JavaScript;
// every other document (the program's own pages, local files, data:, about:) runs none. Only the
// program's own pages load files from beside them (their stylesheet and picture). Local documents
// may show remote pictures, which feed descriptions are full of: without scripts they cannot read
// what comes back.
//
// Links, redirects and scripts lead only to web pages (frames also to about:, data: and blob:);
// a clicked mail address goes to the desktop's mail program, and anything else is refused,
// leaving the page as it is. What the program loads itself, and the history, go anywhere.
//
// A followed link that looks like a feed is not followed but reported through `feedLinkFollowed`
// when the page offers feed links. A request for a new window gets a held page, a child of this
// one, that loads nothing until `release`; `popUpRequested` hands it over at once, and whoever
// takes it becomes its owner. Owned by its QObject parent.
class BrowserPage : public QWebEnginePage {
    Q_OBJECT
public:
    explicit BrowserPage(QObject* parent = nullptr);

    // Loads `file`, one of the program's own pages.
    void loadOwnPage(const QUrl& file);
    // Shows `html` as the program's own page `file` without reading it from the disk; addresses
    // in it resolve against `file`.
    void showOwnPage(const QString& html, const QUrl& file);

    void setOffersFeedLinks(bool offers) { m_offersFeedLinks = offers; }

    bool isHeld() const { return m_held; }
    // Lets a held page load what it was asked to load.
    void release();

signals:
    // Emitted from inside the navigation request, which must not wait for the user.
    void feedLinkFollowed(const QUrl& address);
    void popUpRequested(tamsik::BrowserPage* popUp);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;

private:
    // The rights of the document that `url` is about to bring.
    void SetRightsFor(const QUrl& url, NavigationType type);
    bool IsOwnPage(const QUrl& url, NavigationType type);

    QList<QUrl> m_ownPages;
    bool m_memoryPagePending = false; // showOwnPage's content is on its way, as a data: address
    bool m_offersFeedLinks = false;
    bool m_held = false;
    QUrl m_heldAddress;
};

} // namespace tamsik
