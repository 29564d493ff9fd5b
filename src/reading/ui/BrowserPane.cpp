#include "reading/ui/BrowserPane.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QWebEngineView>

#include <array>
#include <utility>

#include "app/ui/CommandBars.h"
#include "app/ui/frmPrinc.h"
#include "reading/core/HtmlCleaner.h"
#include "reading/core/PageWriter.h"
#include "reading/ui/BrowserPage.h"
#include "reading/ui/PopUpWindow.h"
#include "subscriptions/core/FeedDocument.h"
#include "support/core/WholeFile.h"
#include "support/ui/CommandDispatch.h"
#include "support/ui/DesktopShell.h"
#include "support/ui/FilePaths.h"

namespace tamsik {
namespace {

constexpr std::array kCommands{"browser_precedent", "browser_suivant", "browser_actualiser",
                               "browser_arreter",   "browser_ouvrir",  "browser_comments",
                               "browser_attachment"};

const char* const kFeedQuestion = "Le fichier semble être un fichier RSS, voulez-vous tenter de l'ouvrir ?";
const char* const kPopUpQuestion = "Le navigateur essaie d'ouvrir un pop-up, voulez-vous l'autoriser ?";

bool AnsweredYes(QWidget* owner, const char* question) {
    QMessageBox box(QMessageBox::Information, QStringLiteral("Information"), QString::fromUtf8(question),
                    QMessageBox::Yes | QMessageBox::No, owner);
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

bool IsWebAddress(const QUrl& url) {
    return url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
}

// The desktop is handed pages, mail addresses and local files only: an address from a feed
// could name any scheme a desktop has a handler for, some of which run or install things.
bool MayOpenWithShell(const QUrl& url) {
    return IsWebAddress(url) || url.scheme() == QLatin1String("mailto") || url.isLocalFile();
}

QString Text(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

BrowserPane::BrowserPane(frmPrinc& window, CommandBars& bars, CommandDispatch& dispatch,
                         const FeedDocument& feed, std::filesystem::path dataDirectory)
    : QObject(&window)
    , m_window(window)
    , m_bars(bars)
    , m_dispatch(dispatch)
    , m_feed(feed)
    , m_dataDirectory(std::move(dataDirectory))
    , m_page(new BrowserPage(this)) {
    setObjectName("BrowserPane");
    m_page->setOffersFeedLinks(true);
    m_window.WebBrowser1()->setPage(m_page);

    connect(m_page, &QWebEnginePage::loadStarted, this, &BrowserPane::WebBrowser1_DownloadBegin);
    connect(m_page, &QWebEnginePage::loadProgress, this, &BrowserPane::WebBrowser1_ProgressChange);
    connect(m_page, &QWebEnginePage::loadFinished, this, &BrowserPane::WebBrowser1_DocumentComplete);
    connect(m_page, &QWebEnginePage::linkHovered, this, &BrowserPane::WebBrowser1_StatusTextChange);
    connect(m_page, &BrowserPage::feedLinkFollowed, this, &BrowserPane::WebBrowser1_FeedLinkFollowed);
    connect(m_page, &BrowserPage::popUpRequested, this, &BrowserPane::WebBrowser1_NewWindow);
    FollowHistoryState(QWebEnginePage::Back, "browser_precedent");
    FollowHistoryState(QWebEnginePage::Forward, "browser_suivant");
    connect(m_bars.menu("mnuAttachment"), &QMenu::triggered, this, &BrowserPane::mnuAttachment_Click);

    dispatch.on("browser_precedent", [this] { m_page->triggerAction(QWebEnginePage::Back); });
    dispatch.on("browser_suivant", [this] { m_page->triggerAction(QWebEnginePage::Forward); });
    dispatch.on("browser_actualiser", [this] { m_page->triggerAction(QWebEnginePage::Reload); });
    dispatch.on("browser_arreter", [this] {
        m_page->triggerAction(QWebEnginePage::Stop);
        SetButtonEnabled("browser_arreter", false);
    });
    dispatch.on("browser_ouvrir", [this] { OpenInSystemBrowser(); });
    dispatch.on("browser_comments", [this] { ShowComments(); });
    dispatch.on("browser_attachment", [this] { tlbBrowser_DropDown(); });
}

BrowserPane::~BrowserPane() {
    // The page goes with this object, after the toolbar it reports to may already be gone.
    m_page->disconnect(this);
    // The dispatch outlives the pane; its commands do nothing once the pane is gone.
    for (const char* key : kCommands) {
        m_dispatch.on(key, {});
    }
}

std::filesystem::path BrowserPane::pagePath() const {
    return m_dataDirectory / "tmp.htm";
}

void BrowserPane::ShowChannelPage() {
    ShowPage(ChannelPage(m_feed));
}

void BrowserPane::ShowItemPage(int index) {
    ShowPage(ItemPage(m_feed, index));
    ShowAttachment(index);
    SetButtonEnabled("browser_comments", !m_feed.itemComments(index).empty());
}

void BrowserPane::ShowHomePage() {
    m_page->loadOwnPage(QUrl::fromLocalFile(ToQString(m_dataDirectory / "home.htm")));
}

void BrowserPane::ShowPage(const std::string& text) {
    const QUrl file = QUrl::fromLocalFile(ToQString(pagePath()));
    if (WriteWholeFileForOwner(pagePath(), text)) {
        m_page->loadOwnPage(file);
    } else {
        // A full disk or a locked file costs the reader nothing: the page is the same.
        m_page->showOwnPage(Text(text), file);
    }
}

void BrowserPane::ShowAttachment(int index) {
    const std::optional<FeedEnclosure>& enclosure = m_feed.item(index).enclosure;
    if (!enclosure) {
        // The entry of an earlier item stays, out of reach while the button is disabled.
        SetButtonEnabled("browser_attachment", false);
        return;
    }
    QMenu* menu = m_bars.menu("mnuAttachment");
    menu->clear();
    QAction* entry = menu->addAction(
        Text(FileNameFromURL(enclosure->url) + " (" + FormatByteSize(enclosure->length) + ")"));
    entry->setData(index);
    // A feed names the attachment: the desktop gets only web addresses, never a local file or a
    // scheme some program of the desktop would act on.
    entry->setEnabled(IsWebAddress(QUrl(Text(enclosure->url))));
    entry->setChecked(false);
    SetButtonEnabled("browser_attachment", true);
}

void BrowserPane::FollowHistoryState(QWebEnginePage::WebAction command, const char* key) {
    QAction* state = m_page->action(command);
    QAction* button = m_bars.action(key);
    const auto follow = [state, button] { button->setEnabled(state->isEnabled()); };
    connect(state, &QAction::changed, button, follow);
    follow();
}

void BrowserPane::SetButtonEnabled(const char* key, bool enabled) {
    m_bars.action(key)->setEnabled(enabled);
}

void BrowserPane::WebBrowser1_DownloadBegin() {
    SetButtonEnabled("browser_arreter", true);
}

void BrowserPane::WebBrowser1_ProgressChange(int progress) {
    // The page reports percents: there is no maximum, and so no maximum of 0, to look at.
    QProgressBar* bar = m_window.prbChargement();
    bar->setVisible(true);
    bar->setValue(progress);
}

void BrowserPane::WebBrowser1_DocumentComplete() {
    SetButtonEnabled("browser_arreter", false);
    m_window.prbChargement()->hide();
}

void BrowserPane::WebBrowser1_StatusTextChange(const QString& text) {
    m_window.statePanel()->setText(text);
}

void BrowserPane::WebBrowser1_FeedLinkFollowed(const QUrl& address) {
    QTimer::singleShot(0, this, [this, address] {
        if (AnsweredYes(&m_window, kFeedQuestion)) {
            m_window.txtURL()->setText(address.toString());
            m_dispatch.dispatch("txtURL_Enter");
        } else {
            // Typed, so not taken for a followed link and asked about again.
            m_page->load(address);
        }
    });
}

void BrowserPane::WebBrowser1_NewWindow(BrowserPage* popUp) {
    QTimer::singleShot(0, this, [this, popUp = QPointer<BrowserPage>(popUp)] { AskToAllowPopUp(popUp); });
}

void BrowserPane::AskToAllowPopUp(const QPointer<BrowserPage>& popUp) {
    const bool allowed = AnsweredYes(&m_window, kPopUpQuestion);
    if (popUp == nullptr) {
        return; // its opener was closed while the question was open
    }
    if (!allowed) {
        popUp->deleteLater();
        return;
    }
    // Pop-ups that the pop-up opens are asked about as well.
    connect(popUp, &BrowserPage::popUpRequested, this, &BrowserPane::WebBrowser1_NewWindow);
    auto* window = new PopUpWindow(popUp, &m_window);
    window->show();
    popUp->release();
}

void BrowserPane::OpenInSystemBrowser() {
    const QUrl address = m_page->url();
    if (MayOpenWithShell(address)) {
        OpenWithShell(address);
    }
}

void BrowserPane::ShowComments() {
    const int index = m_itemList != nullptr ? m_itemList->currentItemIndex() : -1;
    if (index < 0) {
        return;
    }
    // Read against the site as the page's own links are.
    const QUrl address(Text(SafeAddress(m_feed.itemComments(index), m_feed.link(), AddressUse::Link)));
    if (IsWebAddress(address)) {
        m_page->load(address);
    }
}

void BrowserPane::tlbBrowser_DropDown() {
    QWidget* button = m_bars.tlbBrowser()->widgetForAction(m_bars.action("browser_attachment"));
    if (button != nullptr) {
        m_bars.menu("mnuAttachment")->popup(button->mapToGlobal(QPoint(0, button->height())));
    }
}

void BrowserPane::mnuAttachment_Click(QAction* entry) {
    bool isIndex = false;
    const int index = entry->data().toInt(&isIndex);
    const std::optional<FeedEnclosure>& enclosure = m_feed.item(index).enclosure;
    if (!isIndex || !enclosure) {
        return;
    }
    const QUrl address(Text(enclosure->url));
    if (IsWebAddress(address)) {
        OpenWithShell(address);
    }
}

} // namespace tamsik
