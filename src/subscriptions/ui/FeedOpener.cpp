#include "subscriptions/ui/FeedOpener.h"

#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSaveFile>
#include <QUrl>
#include <QWebEngineView>

#include "subscriptions/core/AddressRules.h"
#include "subscriptions/core/FeedDocument.h"
#include "subscriptions/core/FeedLinks.h"
#include "subscriptions/ui/Downloader.h"
#include "subscriptions/ui/FeedChoiceDialog.h"
#include "subscriptions/ui/FeedFileDialog.h"
#include "subscriptions/ui/FeedLoading.h"
#include "subscriptions/ui/FeedOnDisplay.h"
#include "subscriptions/ui/OpeningMessageBox.h"
#include "subscriptions/ui/frmAuthentification.h"
#include "support/core/WholeFile.h"
#include "support/ui/CommandDispatch.h"
#include "support/ui/CommandKeys.h"
#include "support/ui/CommandSet.h"
#include "support/ui/FilePaths.h"
#include "support/ui/OwnerOnlyFile.h"

namespace tamsik {
namespace {

constexpr qint64 kCopyChunk = qint64{64} * 1024;

// Copies `source` over `target` whole or not at all, a piece at a time: a file picked by mistake
// may be far larger than any feed.
bool CopyOver(const QString& source, const QString& target) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        return false;
    }
    QSaveFile out(target);
    if (!OpenForOwnerOnly(out)) {
        return false;
    }
    for (QByteArray chunk = in.read(kCopyChunk); !chunk.isEmpty(); chunk = in.read(kCopyChunk)) {
        if (out.write(chunk) != chunk.size()) {
            out.cancelWriting();
            return false;
        }
    }
    if (in.error() != QFileDevice::NoError) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}

void Show(const std::optional<OpeningMessage>& message, QWidget* owner) {
    if (message) {
        ShowOpeningMessage(*message, owner);
    }
}

} // namespace

FeedOpener::FeedOpener(QWidget& window, QLineEdit& txtURL, QLabel& Image1, QWebEngineView& browser,
                       StatusLine statusLine, CommandSet& commands, CommandDispatch& dispatch,
                       FeedOnDisplay& feed, std::filesystem::path dataDirectory)
    : QObject(&window)
    , m_window(window)
    , m_txtURL(txtURL)
    , m_Image1(Image1)
    , m_browser(browser)
    , m_status(statusLine)
    , m_commands(commands)
    , m_dispatch(dispatch)
    , m_feed(feed)
    , m_dataDirectory(std::move(dataDirectory))
    , m_dwlFeed(new Downloader(this))
    , m_dlgPrinc(NewFeedFileDialog(&window)) {
    setObjectName(QStringLiteral("FeedOpener"));
    m_dwlFeed->setObjectName(QStringLiteral("dwlFeed"));
    connect(m_dwlFeed, &Downloader::downloadComplete, this, [this](DownloadStatus status) {
        WhenNoFeedLoads(this, [this, status, drops = m_drops] {
            if (drops == m_drops) {
                dwlFeed_DownloadComplete(status);
            }
        });
    });
    connect(&m_feed, &FeedOnDisplay::shown, this, &FeedOpener::AnotherFeedShown);
    connect(m_dwlFeed, &Downloader::downloadProgress, this, &FeedOpener::dwlFeed_DownloadProgress);

    m_txtURL.installEventFilter(this);
    m_Image1.installEventFilter(this);
    m_dispatch.on(command::kOpenAddress, [this] { OpenAddressBoxText(); });
}

FeedOpener::~FeedOpener() {
    // The dispatch outlives the opener; the command line finds nothing to run once it is gone.
    m_dispatch.on(command::kOpenAddress, {});
    delete m_dlgPrinc;
}

std::filesystem::path FeedOpener::downloadPath() const {
    return m_dataDirectory / "tmp.xml";
}

bool FeedOpener::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &m_txtURL) {
        if (event->type() == QEvent::KeyPress) {
            return txtURL_KeyDown(*static_cast<QKeyEvent*>(event));
        }
        if (event->type() == QEvent::FocusIn) {
            txtURL_GotFocus(*static_cast<QFocusEvent*>(event));
        }
    } else if (watched == &m_Image1 && event->type() == QEvent::MouseButtonRelease) {
        return Image1_Click(*static_cast<QMouseEvent*>(event));
    }
    return QObject::eventFilter(watched, event);
}

bool FeedOpener::txtURL_KeyDown(const QKeyEvent& event) {
    if (event.key() == Qt::Key_Escape && m_downloadUnderWay) {
        DropDownload(QStringLiteral("Téléchargement de %1 annulé").arg(m_downloadedAddress));
        return true;
    }
    if (event.key() != Qt::Key_Return && event.key() != Qt::Key_Enter) {
        return false;
    }
    OpenAddressBoxText();
    return true;
}

void FeedOpener::txtURL_GotFocus(const QFocusEvent& event) {
    // Coming back from another program, or from the box's own context menu, is not moving into
    // the box: taking the clipboard then would empty it under the menu's paste entry.
    if (event.reason() == Qt::ActiveWindowFocusReason || event.reason() == Qt::PopupFocusReason) {
        return;
    }
    QClipboard* clipboard = QGuiApplication::clipboard();
    const std::optional<std::string> address = AddressFromClipboard(clipboard->text().toStdString());
    if (!address) {
        return;
    }
    m_txtURL.setText(QString::fromStdString(*address));
    clipboard->setText(QString());
}

bool FeedOpener::Image1_Click(const QMouseEvent& event) {
    if (event.button() != Qt::LeftButton || !m_Image1.rect().contains(event.position().toPoint())) {
        return false;
    }
    if (m_dlgPrinc->exec() != QDialog::Accepted) {
        return true;
    }
    const QStringList chosen = m_dlgPrinc->selectedFiles();
    if (!chosen.isEmpty()) {
        m_txtURL.setText(QDir::toNativeSeparators(QFileInfo(chosen.first()).absoluteFilePath()));
    }
    return true;
}

void FeedOpener::OpenAddressBoxText() {
    if (QAction* sendMail = m_commands.action(command::kSendMail)) {
        sendMail->setEnabled(false);
    }
    const QString text = m_txtURL.text();
    if (EnterActionFor(text.toStdString()) == EnterAction::LoadAddress) {
        m_feed.strUsername.clear();
        m_feed.strPassword.clear();
        LoadFile();
        return;
    }
    OpenFile(ToPath(text));
}

void FeedOpener::OpenFile(const std::filesystem::path& file) {
    // The read marks of a subscription on display reach its cache file before it is replaced.
    m_feed.saveMarks();
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) {
        Show(OpenedFileOutcome(false, FeedLoad::FileNotFound).message, &m_window);
        return;
    }
    const std::filesystem::path copy = downloadPath();
    // tmp.xml itself, typed back into the box, is loaded as it is.
    if (!std::filesystem::equivalent(file, copy, error) && !CopyOver(ToQString(file), ToQString(copy))) {
        Show(OpenedFileOutcome(true, FeedLoad::Unreadable).message, &m_window);
        return;
    }
    const FileOutcome outcome = OpenedFileOutcome(true, m_feed.showOpenedFile(copy));
    // A load that failed leaves the feed on display as it was, and so where it came from: the
    // read marks of a subscription still on display keep reaching its cache file.
    Show(outcome.message, &m_window);
}

void FeedOpener::LoadFile() {
    m_feed.m_bUnsubscribed = false;
    if (QAction* add = m_commands.action(command::kAdd)) {
        add->setEnabled(false);
    }
    m_status.showProgress();
    DeleteDownloadTarget();

    const LoadFileTarget target = LoadFileTargetFor(m_txtURL.text().toStdString());
    if (target.action == LoadFileAction::Refuse) {
        Show(target.message, &m_window);
        return;
    }
    m_downloadedAddress = QString::fromStdString(target.address);
    m_downloadUnderWay = true;
    m_dwlFeed->download(m_downloadedAddress, 0, ToQString(downloadPath()),
                        QString::fromStdString(m_feed.strUsername),
                        QString::fromStdString(m_feed.strPassword));
}

void FeedOpener::DeleteDownloadTarget() {
    const std::filesystem::path target = downloadPath();
    std::error_code error;
    std::filesystem::remove(target, error);
    // A virus scanner or a desktop indexer that still holds the file can make the first attempt fail.
    if (std::filesystem::exists(target, error)) {
        QFile::remove(ToQString(target));
    }
}

void FeedOpener::AnotherFeedShown() {
    if (m_downloadUnderWay) {
        DropDownload(QStringLiteral("Téléchargement de %1 abandonné : un autre flux est affiché")
                         .arg(m_downloadedAddress));
    }
}

void FeedOpener::DropDownload(const QString& statusText) {
    m_dwlFeed->cancel();
    m_downloadUnderWay = false;
    ++m_drops;
    m_status.hideProgress();
    m_status.setText(statusText);
}

void FeedOpener::dwlFeed_DownloadComplete(DownloadStatus status) {
    m_downloadUnderWay = false;
    m_status.hideProgress();
    const DownloadOutcome outcome = DownloadOutcomeFor(status, m_dwlFeed->answer().failure);
    switch (outcome.action) {
    case DownloadAction::LoadDownloadedFile:
        LoadDownloadedFile();
        break;
    case DownloadAction::AskCredentials:
        AskCredentials();
        break;
    case DownloadAction::ShowMessage:
        Show(outcome.message, &m_window);
        break;
    }
}

void FeedOpener::dwlFeed_DownloadProgress(double progress) {
    m_status.setProgress(progress);
}

void FeedOpener::AskCredentials() {
    std::optional<Credentials> answer;
    {
        frmAuthentification dialog(&m_window);
        answer = dialog.ask();
    }
    if (!answer) {
        return;
    }
    m_feed.strUsername = answer->username.toStdString();
    m_feed.strPassword = answer->password.toStdString();
    // Refused again, the download ends with the same status and the dialog comes back.
    LoadFile();
}

void FeedOpener::LoadDownloadedFile() {
    // The read marks of a subscription on display reach its cache file. A feed still read from
    // tmp.xml is not saved whatever its flag says (the tree clears it when the selection moves onto
    // a folder): tmp.xml holds the download by now, which the save would overwrite.
    if (!SamePath(m_feed.m_cCurrentFeed.path(), downloadPath())) {
        m_feed.saveMarks();
    }
    const LoadedOutcome outcome = LoadedAddressOutcome(m_feed.showDownload(downloadPath()));
    switch (outcome.action) {
    case LoadedAction::ShowFeed:
        if (QAction* add = m_commands.action(command::kAdd)) {
            add->setEnabled(true);
        }
        break;
    case LoadedAction::OfferPage:
        if (outcome.message) {
            OfferPage(*outcome.message);
        }
        break;
    case LoadedAction::ShowMessage:
        Show(outcome.message, &m_window);
        break;
    }
}

void FeedOpener::OfferPage(const OpeningMessage& question) {
    // Kept here: while a question is open, a later start may hand over another address.
    const QString page = m_downloadedAddress;
    const std::optional<std::string> html = ReadWholeFile(downloadPath());
    const std::vector<FeedLink> links =
        html ? FeedLinksInPage(*html, page.toStdString()) : std::vector<FeedLink>{};
    if (const std::optional<FeedLink> chosen = ChooseFeedLink(links, &m_window)) {
        m_txtURL.setText(QString::fromStdString(chosen->url));
        OpenAddressBoxText();
        return;
    }
    if (ShowOpeningMessage(question, &m_window) == QMessageBox::Yes) {
        m_browser.load(QUrl(page));
    }
}

} // namespace tamsik
