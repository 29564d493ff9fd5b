#pragma once

#include <cstdint>
#include <filesystem>

#include <QObject>
#include <QString>

#include "subscriptions/core/DownloadStatus.h"
#include "support/ui/StatusLine.h"

class QFileDialog;
class QFocusEvent;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMouseEvent;
class QWebEngineView;
class QWidget;

namespace tamsik {

class CommandDispatch;
class CommandSet;
class Downloader;
class FeedOnDisplay;
struct OpeningMessage;

// Opening a feed without subscribing to it: the address box `txtURL` (Enter, the clipboard taken
// on focus), the open-file picture `Image1`, the download `dwlFeed` into tmp.xml with its
// progress, its login retries and its messages, the feeds an HTML page announces, and the load
// of tmp.xml into the feed on display, which the item list then shows. A download whose result
// would replace another feed the reader chose meanwhile is dropped, and Escape in the box drops
// the one under way; the status line says so.
//
// Registers the command "txtURL_Enter" (the Enter action, also run by the command line and by a
// feed link accepted in the browser pane). The widgets (the address box, the picture, the browser
// view an HTML page is offered in, the status line) and the "ajouter" and "send_mail" buttons
// belong to the main window `window`; this object owns the download and the file dialog and is a
// child of the window. `commands`, `dispatch` and `feed` outlive it.
class FeedOpener : public QObject {
    Q_OBJECT
public:
    FeedOpener(QWidget& window, QLineEdit& txtURL, QLabel& Image1, QWebEngineView& browser,
               StatusLine statusLine, CommandSet& commands, CommandDispatch& dispatch, FeedOnDisplay& feed,
               std::filesystem::path dataDirectory);
    ~FeedOpener() override;

    // What Enter in the address box does: an address (or feed: text) is downloaded with
    // LoadFile, a file path is copied over tmp.xml and shown.
    void OpenAddressBoxText();
    // Downloads the address in the box into tmp.xml and shows it when it is a feed. Also run by
    // the login dialog's OK and by the feed search.
    void LoadFile();

    Downloader* dwlFeed() const { return m_dwlFeed; }
    // tmp.xml in the data directory.
    std::filesystem::path downloadPath() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool txtURL_KeyDown(const QKeyEvent& event);
    void txtURL_GotFocus(const QFocusEvent& event);
    bool Image1_Click(const QMouseEvent& event);
    void OpenFile(const std::filesystem::path& file);
    void DeleteDownloadTarget();
    void dwlFeed_DownloadComplete(DownloadStatus status);
    void dwlFeed_DownloadProgress(double progress);
    void AskCredentials();
    void LoadDownloadedFile();
    void OfferPage(const OpeningMessage& question);
    // Another feed came on display while a download ran: the reader is not to lose it to the
    // download's result.
    void AnotherFeedShown();
    // Ends the address download under way; its completion, even one already waiting, is dropped.
    void DropDownload(const QString& statusText);

    QWidget& m_window;
    QLineEdit& m_txtURL;
    QLabel& m_Image1;
    QWebEngineView& m_browser;
    StatusLine m_status;
    CommandSet& m_commands;
    CommandDispatch& m_dispatch;
    FeedOnDisplay& m_feed;
    std::filesystem::path m_dataDirectory;
    Downloader* m_dwlFeed = nullptr;
    QFileDialog* m_dlgPrinc = nullptr;
    // What the running or last download fetched: the box's text after the rules for feed: links.
    QString m_downloadedAddress;
    // From LoadFile until the download's completion is handled.
    bool m_downloadUnderWay = false;
    // Counts the downloads dropped; a completion that waited across a drop belongs to none.
    std::uint64_t m_drops = 0;
};

} // namespace tamsik
