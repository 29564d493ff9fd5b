#include "reading/ui/BrowserPane.h"

#include <array>
#include <utility>

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>
#include <QUrl>
#include <QWebEngineView>

#include "reading/core/HtmlCleaner.h"
#include "reading/core/PageWriter.h"
#include "reading/ui/BrowserPage.h"
#include "reading/ui/PopUpWindow.h"
#include "subscriptions/core/FeedDocument.h"
#include "support/core/WholeFile.h"
#include "support/ui/CommandDispatch.h"
#include "support/ui/CommandKeys.h"
#include "support/ui/CommandSet.h"
#include "support/ui/DesktopShell.h"
#include "support/ui/FilePaths.h"

namespace tamsik {
namespace {

constexpr std::array kCommands{command::kBack,
                               command::kForward,
                               command::kReloadPage,
                               command::kStop,
                               command::kOpenInSystemBrowser,
                               command::kComments,
                               command::kAttachment};

const char* const kFeedQuestion = "Le fichier semble être un fichier RSS, voulez-vous tenter de l'ouvrir ?";
const char* const kPopUpQuestion = "Le navigateur essaie d'ouvrir un pop-up, voulez-vous l'autoriser ?";

// Blocks in a nested event loop, so other objects can be destroyed before it returns. Enter
// answers yes, while closing the box without choosing counts as no.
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

BrowserPane::BrowserPane(QWidget& window, QWebEngineView& browser, QLineEdit& address, StatusLine statusLine,
                         CommandSet& commands, CommandDispatch& dispatch, const FeedDocument& feed,
                         std::filesystem::path dataDirectory)
    : QObject(&window)
    , m_window(window)
    , m_address(address)
    , m_status(statusLine)
    , m_commands(commands)
    , m_dispatch(dispatch)
    , m_feed(feed)
    , m_dataDirectory(std::move(dataDirectory))
    , m_page(new BrowserPage(this)) {
    setObjectName("BrowserPane");
    m_page->setOffersFeedLinks(true);
    browser.setPage(m_page);

    connect(m_page, &QWebEnginePage::loadStarted, this, &BrowserPane::WebBrowser1_DownloadBegin);
    connect(m_page, &QWebEnginePage::loadProgress, this, &BrowserPane::WebBrowser1_ProgressChange);
    connect(m_page, &QWebEnginePage::loadFinished, this, &BrowserPane::WebBrowser1_DocumentComplete);
    connect(m_page, &QWebEnginePage::linkHovered, this, &BrowserPane::WebBrowser1_StatusTextChange);
    connect(m_page, &BrowserPage::feedLinkFollowed, this, &BrowserPane::WebBrowser1_FeedLinkFollowed);
    connect(m_page, &BrowserPage::popUpRequested, this, &BrowserPane::WebBrowser1_NewWindow);
    FollowHistoryState(QWebEnginePage::Back, command::kBack);
    FollowHistoryState(QWebEnginePage::Forward, command::kForward);
    connect(m_commands.menu(command::kAttachmentPopUp), &QMenu::triggered, this,
            &BrowserPane::mnuAttachment_Click);

    dispatch.on(command::kBack, [this] { m_page->triggerAction(QWebEnginePage::Back); });
    dispatch.on(command::kForward, [this] { m_page->triggerAction(QWebEnginePage::Forward); });
    dispatch.on(command::kReloadPage, [this] { m_page->triggerAction(QWebEnginePage::Reload); });
    dispatch.on(command::kStop, [this] {
        m_page->triggerAction(QWebEnginePage::Stop);
        SetButtonEnabled(command::kStop, false);
    });
    dispatch.on(command::kOpenInSystemBrowser, [this] { OpenInSystemBrowser(); });
    dispatch.on(command::kComments, [this] { ShowComments(); });
    dispatch.on(command::kAttachment, [this] { tlbBrowser_DropDown(); });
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
    SetButtonEnabled(command::kComments, !m_feed.itemComments(index).empty());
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
        SetButtonEnabled(command::kAttachment, false);
        return;
    }
    QMenu* menu = m_commands.menu(command::kAttachmentPopUp);
    menu->clear();
    QAction* entry = menu->addAction(
        Text(FileNameFromURL(enclosure->url) + " (" + FormatByteSize(enclosure->length) + ")"));
    entry->setData(index);
    // A feed names the attachment: the desktop gets only web addresses, never a local file or a
    // scheme some program of the desktop would act on.
    entry->setEnabled(IsWebAddress(QUrl(Text(enclosure->url))));
    entry->setChecked(false);
    SetButtonEnabled(command::kAttachment, true);
}

void BrowserPane::FollowHistoryState(QWebEnginePage::WebAction command, const char* key) {
    QAction* state = m_page->action(command);
    QAction* button = m_commands.action(key);
    const auto follow = [state, button] { button->setEnabled(state->isEnabled()); };
    connect(state, &QAction::changed, button, follow);
    follow();
}

void BrowserPane::SetButtonEnabled(const char* key, bool enabled) {
    m_commands.action(key)->setEnabled(enabled);
}

void BrowserPane::WebBrowser1_DownloadBegin() {
    SetButtonEnabled(command::kStop, true);
}

void BrowserPane::WebBrowser1_ProgressChange(int progress) {
    // The page reports percents: there is no maximum, and so no maximum of 0, to look at.
    m_status.showProgress();
    m_status.setProgress(progress);
}

void BrowserPane::WebBrowser1_DocumentComplete() {
    SetButtonEnabled(command::kStop, false);
    m_status.hideProgress();
}

void BrowserPane::WebBrowser1_StatusTextChange(const QString& text) {
    // The page also says "no link" when it loads with no link ever hovered: the status bar's
    // text then is someone else's, such as how a synchronisation ended, and stays.
    if (text.isEmpty() && m_hoveredLink.isEmpty()) {
        return;
    }
    m_hoveredLink = text;
    m_status.setText(text);
}

void BrowserPane::WebBrowser1_FeedLinkFollowed(const QUrl& address) {
    QTimer::singleShot(0, this, [this, address] {
        if (AnsweredYes(&m_window, kFeedQuestion)) {
            m_address.setText(address.toString());
            m_dispatch.dispatch(command::kOpenAddress);
        } else {
            // Typed, so not taken for a followed link and asked about again.
            m_page->load(address);
        }
    });
}

void BrowserPane::WebBrowser1_NewWindow(BrowserPage* popUp) {
    // The guarded pointer turns null if the held page is deleted along with its opener before the
    // question is asked or answered.
    QTimer::singleShot(0, this, [this, popUp = QPointer<BrowserPage>(popUp)] { AskToAllowPopUp(popUp); });
}

void BrowserPane::AskToAllowPopUp(const QPointer<BrowserPage>& popUp) {
    const bool allowed = AnsweredYes(&m_window, kPopUpQuestion);
    if (popUp == nullptr) {
        return; // its opener was closed while the question was open
    }
    if (!allowed) {
        // Without this, a refused page would linger as a child of its opener.
        popUp->deleteLater();
        return;
    }
    // Pop-ups that the pop-up opens are asked about as well.
    connect(popUp, &BrowserPage::popUpRequested, this, &BrowserPane::WebBrowser1_NewWindow);
    auto* window = new PopUpWindow(popUp, &m_window);
    window->show();
    // Released last, so the pop-up starts loading only once it has a window and its own pop-up
    // requests are connected.
    popUp->release();
}

// A generated page loaded from tmp.htm is a local file and so opens too; an about: or data:
// address is silently ignored.
void BrowserPane::OpenInSystemBrowser() {
    const QUrl address = m_page->url();
    if (MayOpenWithShell(address)) {
        OpenWithShell(address);
    }
}

void BrowserPane::ShowComments() {
    // -1 stands for both no list and no selected current row.
    const int index = m_itemList != nullptr ? m_itemList->currentItemIndex() : -1;
    if (index < 0) {
        return;
    }
    // Read against the site as the page's own links are.
    const QUrl address(Text(SafeAddress(m_feed.itemComments(index), m_feed.link(), AddressUse::Link)));
    // Narrower than the check for the desktop: the address loads in this pane, so mailto: and
    // local files are refused.
    if (IsWebAddress(address)) {
        m_page->load(address);
    }
}

void BrowserPane::tlbBrowser_DropDown() {
    QWidget* button = m_commands.button(command::kAttachment);
    if (button != nullptr) {
        m_commands.menu(command::kAttachmentPopUp)->popup(button->mapToGlobal(QPoint(0, button->height())));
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
