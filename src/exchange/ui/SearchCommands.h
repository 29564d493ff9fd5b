#pragma once

#include <QObject>

#include "support/core/InstallationSettings.h"

class QLineEdit;
class QWebEngineView;
class QWidget;

namespace tamsik {

class CommandDispatch;
class FeedOnDisplay;
class FeedOpener;
struct SearchRequest;

// The three search commands of the Outils menu ("mnuRechercherFeedster", "mnuRechercherDayPop",
// "mnuRechercherWeb"): each opens the search dialog on its own tab, modally over the main window,
// and opens what the dialog asked for. A feed result goes through the address box and the
// opener's download; a web directory's page is shown in the main window's browser view.
//
// A child of the main window `window`, whose `browser` and `address` box it uses; keeps a copy of the
// installation's hosts. `dispatch`, `opener` and `feed` outlive it, and the browser pane is in place before a
// command runs.
class SearchCommands : public QObject {
    Q_OBJECT
public:
    SearchCommands(QWidget& window, QWebEngineView& browser, QLineEdit& address, CommandDispatch& dispatch,
                   FeedOpener& opener, FeedOnDisplay& feed, InstallationSettings installation);
    ~SearchCommands() override;

    // Opens the dialog on tab 1 (Feedster), 2 (DayPop) or 3 (web) and waits for it.
    void OpenSearchDialog(int tab);

private:
    void OpenSearchResult(const SearchRequest& request);

    QWidget& m_window;
    QWebEngineView& m_browser;
    QLineEdit& m_address;
    CommandDispatch& m_dispatch;
    FeedOpener& m_opener;
    FeedOnDisplay& m_feed;
    InstallationSettings m_installation;
};

} // namespace tamsik
