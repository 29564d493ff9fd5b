#include "reading/ui/BrowserPage.h"

#include <array>

#include <QDesktopServices>
#include <QWebEngineSettings>

#include "reading/ui/WebActionTexts.h"

namespace tamsik {
namespace {

bool IsWebAddress(const QUrl& url) {
    return url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
}

// What a frame inside a page may show: web pages and the documents a page makes itself.
bool IsFrameAddress(const QUrl& url) {
    const QString scheme = url.scheme();
    return IsWebAddress(url) || scheme == QLatin1String("about") || scheme == QLatin1String("data") ||
           scheme == QLatin1String("blob");
}

// Navigations the program itself starts (a load, the history, a reload) go wherever it says.
bool IsProgramNavigation(QWebEnginePage::NavigationType type) {
    return type == QWebEnginePage::NavigationTypeTyped || type == QWebEnginePage::NavigationTypeBackForward ||
           type == QWebEnginePage::NavigationTypeReload;
}

// Compared as written, capitals included: a link to "FEED.XML" is followed as any other.
bool LooksLikeFeed(const QUrl& url) {
    const QString address = url.toString();
    constexpr std::array kFeedEndings{".rdf", ".xml", ".rss"};
    for (const char* ending : kFeedEndings) {
        if (address.endsWith(QLatin1String(ending), Qt::CaseSensitive)) {
            return true;
        }
    }
    return false;
}

} // namespace

BrowserPage::BrowserPage(QObject* parent)
    : QWebEnginePage(parent) {
    NameWebActionsInFrench(*this);
    QWebEngineSettings* rights = settings();
    rights->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    rights->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    rights->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
    // A navigation that was let through but brought no document (a download, an answer without
    // content, a stop) leaves the document before it on display, which takes back its own
    // rights. While another load runs, the rights are that one's.
    connect(this, &QWebEnginePage::loadFinished, this, [this] {
        if (!isLoading()) {
            SetRightsFor(url(), NavigationTypeOther);
        }
    });
}

void BrowserPage::loadOwnPage(const QUrl& file) {
    if (!m_ownPages.contains(file)) {
        m_ownPages.append(file);
    }
    load(file);
}

void BrowserPage::showOwnPage(const QString& html, const QUrl& file) {
    if (!m_ownPages.contains(file)) {
        m_ownPages.append(file);
    }
    m_memoryPagePending = true;
    setHtml(html, file);
}

void BrowserPage::release() {
    m_held = false;
    // A pop-up is a page's link: it shows what a frame may show, never another scheme.
    if (m_heldAddress.isValid() && IsFrameAddress(m_heldAddress)) {
        load(m_heldAddress);
    }
}

// A navigation the page accepts to an address the browser cannot show goes to the desktop, which
// would run whatever handles the scheme: a page's links lead only to web pages, and to a mail
// program when the user clicks a mail address.
bool BrowserPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
    if (!isMainFrame) {
        return IsFrameAddress(url);
    }
    if (m_held) {
        m_heldAddress = url;
        return false;
    }
    if (m_offersFeedLinks && type == NavigationTypeLinkClicked && LooksLikeFeed(url)) {
        emit feedLinkFollowed(url);
        return false;
    }
    if (!IsWebAddress(url) && !IsProgramNavigation(type)) {
        if (type == NavigationTypeLinkClicked && url.scheme() == QLatin1String("mailto")) {
            QDesktopServices::openUrl(url);
        }
        return false;
    }
    // In time: the new settings reach the renderer before the document is committed.
    SetRightsFor(url, type);
    return true;
}

QWebEnginePage* BrowserPage::createWindow(WebWindowType /*type*/) {
    auto* popUp = new BrowserPage(this);
    popUp->m_held = true;
    emit popUpRequested(popUp);
    return popUp;
}

void BrowserPage::SetRightsFor(const QUrl& url, NavigationType type) {
    const bool web = IsWebAddress(url);
    QWebEngineSettings* rights = settings();
    rights->setAttribute(QWebEngineSettings::JavascriptEnabled, web);
    rights->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, !web && IsOwnPage(url, type));
}

bool BrowserPage::IsOwnPage(const QUrl& url, NavigationType type) {
    if (url.scheme() == QLatin1String("data")) {
        // Pages cannot open data: documents themselves; the one the program shows arrives typed.
        const bool own = m_memoryPagePending && type == NavigationTypeTyped;
        m_memoryPagePending = false;
        return own;
    }
    return m_ownPages.contains(url.adjusted(QUrl::RemoveFragment));
}

} // namespace tamsik
