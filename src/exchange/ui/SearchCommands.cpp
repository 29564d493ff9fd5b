#include "exchange/ui/SearchCommands.h"

#include <array>
#include <optional>
#include <utility>

#include <QLineEdit>
#include <QUrl>
#include <QWebEngineView>

#include "exchange/core/SearchAddresses.h"
#include "exchange/ui/frmRechercher.h"
#include "subscriptions/ui/FeedOnDisplay.h"
#include "subscriptions/ui/FeedOpener.h"
#include "support/ui/CommandDispatch.h"
#include "support/ui/CommandKeys.h"

namespace tamsik {
namespace {

// The menu keys, in the order of the dialog's tabs.
const std::array<QString, 3> kCommands{command::kSearchFeedster, command::kSearchDayPop, command::kSearchWeb};

} // namespace

SearchCommands::SearchCommands(QWidget& window, QWebEngineView& browser, QLineEdit& address,
                               CommandDispatch& dispatch, FeedOpener& opener, FeedOnDisplay& feed,
                               InstallationSettings installation)
    : QObject(&window)
    , m_window(window)
    , m_browser(browser)
    , m_address(address)
    , m_dispatch(dispatch)
    , m_opener(opener)
    , m_feed(feed)
    , m_installation(std::move(installation)) {
    setObjectName(QStringLiteral("SearchCommands"));
    for (int tab = 1; tab <= static_cast<int>(kCommands.size()); ++tab) {
        m_dispatch.on(kCommands.at(static_cast<std::size_t>(tab - 1)),
                      [this, tab] { OpenSearchDialog(tab); });
    }
}

SearchCommands::~SearchCommands() {
    // The dispatch outlives these commands; the menu items do nothing once they are gone.
    for (const QString& key : kCommands) {
        m_dispatch.on(key, {});
    }
}

void SearchCommands::OpenSearchDialog(int tab) {
    std::optional<SearchRequest> request;
    {
        frmRechercher dialog(m_installation, &m_window);
        dialog.changePics(tab);
        if (dialog.exec() == QDialog::Accepted) {
            request = dialog.request();
        }
    }
    // The dialog is gone before the result shows.
    if (request) {
        OpenSearchResult(*request);
    }
}

void SearchCommands::OpenSearchResult(const SearchRequest& request) {
    const QString address = QString::fromStdString(request.address);
    if (request.inBrowser) {
        m_browser.load(QUrl(address));
        return;
    }
    m_address.setText(address);
    // Credentials typed for an earlier feed are not sent to a search engine.
    m_feed.strUsername.clear();
    m_feed.strPassword.clear();
    m_opener.LoadFile();
}

} // namespace tamsik
