#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "support/ui/FreshRssServer.h"
#include "support/ui/LoopbackHttpServer.h"
#include "sync/core/SyncAccount.h"

namespace tamsik::test {

// The feeds the synchronisation tests serve on loopback for FreshRSS to fetch, and the account
// of FreshRSS's user.

// Where the feed `name` is served: "/<name>.xml".
inline std::string FeedPath(const std::string& name) {
    return "/" + name + ".xml";
}

// The feed "Flux <name>" of the site `site`, with the items "<name> 1" to "<name> <items>", each
// with a link and a guid of its own.
inline std::string NumberedRss(const std::string& site, const std::string& name, int items) {
    std::string rss =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rss version=\"2.0\"><channel><title>Flux " + name +
        "</title><link>" + site + "</link>";
    for (int item = 1; item <= items; ++item) {
        const std::string number = std::to_string(item);
        rss += "<item><title>" + name + " " + number + "</title><link>" + site + number +
               "</link><guid isPermaLink=\"false\">" + name + number + "</guid><description>Texte " + number +
               "</description></item>";
    }
    return rss + "</channel></rss>\n";
}

// Serves the feed `name` at FeedPath(name) with as many items as the count returned holds when
// it is fetched, `items` at first: a test adds items by raising it.
inline std::shared_ptr<std::atomic<int>> ServeNumberedFeed(LoopbackHttpServer& server,
                                                           const std::string& name, int items) {
    auto count = std::make_shared<std::atomic<int>>(items);
    const std::string site = server.url("/" + name + "/").toStdString();
    server.handle(FeedPath(name), [site, name, count](const httplib::Request&, httplib::Response& response) {
        response.set_content(NumberedRss(site, name, count->load()), "application/rss+xml");
    });
    return count;
}

inline SyncAccount AccountOf(const FreshRssServer& server) {
    SyncAccount account;
    account.apiRoot = server.apiRoot().toString().toStdString();
    account.login = server.user().toStdString();
    account.password = server.apiPassword().toStdString();
    return account;
}

} // namespace tamsik::test
