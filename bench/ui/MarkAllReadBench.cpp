/*
 * Measures how long it takes to mark a folder of unread subscriptions read in the whole main
 * window, and how long the event loop is held up meanwhile. The data directory is written first,
 * because WholeWindow loads its subscription tree from it while being constructed. Each iteration
 * puts the cache files and the tree's counts back to unread with the clock paused, then starts the
 * marking and pumps events until it ends. The unread total left at the end turns a run that missed
 * some items into an error.
 */
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTreeWidgetItem>
#include <benchmark/benchmark.h>

#include "app/ui/MainWindowPanes.h"
#include "subscriptions/ui/FavoritesTree.h"
#include "subscriptions/ui/MarkAllRead.h"
#include "subscriptions/ui/SubscriptionTree.h"
#include "ui/WholeWindow.h"

namespace {

// The benchmark's name spells out both sizes; one iteration marks 100 * 50 = 5000 items.
constexpr int kSubscriptions = 100;
constexpr int kItemsEach = 50;

// A cache file of `kItemsEach` unread items, each with a paragraph of text, as feeds carry them.
std::string UnreadFeed(int number) {
    std::string feed = R"(<?xml version="1.0" encoding="UTF-8"?><rss version="2.0"><channel>)";
    feed += "<title>Flux " + std::to_string(number) +
            "</title><link>http://banc.example/</link>"
            "<description>d</description>\n";
    for (int i = 0; i < kItemsEach; ++i) {
        // Subscription 2 gets 2-0 to 2-49, so links and guids differ between feeds as well as
        // within one.
        const std::string id = std::to_string(number) + "-" + std::to_string(i);
        feed += "<item><title>Article " + id + "</title><link>http://banc.example/" + id +
                "</link><guid>http://banc.example/" + id +
                "</guid><pubDate>Mon, 04 Mar 2024 10:00:00 +0100</pubDate><description>"
                "&lt;p&gt;Un paragraphe de texte qui dit ce que l'article raconte, assez long pour "
                "ressembler aux résumés que publient les sites, avec un lien et des mots.&lt;/p&gt;"
                "</description></item>\n";
    }
    return feed + "</channel></rss>\n";
}

void Write(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// A data directory whose feeds.xml holds one folder of `kSubscriptions` subscriptions.
struct FolderOfSubscriptions {
    FolderOfSubscriptions() {
        if (!directory.isValid()) {
            std::abort();
        }
        std::filesystem::create_directories(path() / "feeds");
        std::string feeds = R"(<?xml version="1.0" encoding="UTF-8"?><favoris>)"
                            R"(<dir name="Dossier" key="1" visible="1">)";
        // Key 1 is the folder's, so the subscriptions take 2 to 101; the cache files are named
        // after the same keys.
        for (int key = 2; key < 2 + kSubscriptions; ++key) {
            const std::string number = std::to_string(key);
            feeds += R"(<feed name="Flux )" + number + R"(" url="http://banc.example/)" + number +
                     R"(.xml" key=")" + number + "\"/>";
        }
        Write(path() / "feeds.xml", feeds + "</dir></favoris>\n");
        WriteUnreadCacheFiles();
    }

    void WriteUnreadCacheFiles() const {
        for (int key = 2; key < 2 + kSubscriptions; ++key) {
            Write(path() / "feeds" / (std::to_string(key) + ".xml"), UnreadFeed(key));
        }
    }

    std::filesystem::path path() const { return directory.path().toStdString(); }

    // Removes the files when destroyed, so this object must outlive the window that works on them.
    QTemporaryDir directory;
};

void MarkAFolderOf100SubscriptionsOf50ItemsRead(benchmark::State& state) {
    FolderOfSubscriptions data;
    tamsik::bench::WholeWindow whole(data.path());
    tamsik::frmPrinc& window = whole.window;
    tamsik::MainWindowPanes& panes = whole.panes;
    window.resize(1000, 700);
    window.show();
    QCoreApplication::processEvents();
    QTreeWidgetItem* folder = panes.subscriptionTree->rootNode()->child(0);
    qint64 longestTurn = 0;
    for (auto _ : state) {
        state.PauseTiming();
        data.WriteUnreadCacheFiles();
        // The files were rewritten without going through the tree, so its counts are set back to
        // match them.
        for (int i = 0; i < folder->childCount(); ++i) {
            panes.subscriptionTree->ShowUnread(tamsik::FavoritesTree::NodeKey(folder->child(i)).toStdString(),
                                               kItemsEach);
        }
        // Handles what the reset queued, which would otherwise be charged to the timed part.
        QCoreApplication::processEvents();
        state.ResumeTiming();
        // From the command to the last count shown, the window's events handled all along; the
        // longest the window waits for its next turn is what a person feels.
        QElapsedTimer turn;
        turn.start();
        panes.markAllRead->Mark(folder);
        while (panes.markAllRead->isMarking()) {
            // The first turn measured includes the call to Mark itself; later ones are one
            // processEvents each, in whole milliseconds.
            longestTurn = std::max(longestTurn, turn.restart());
            QCoreApplication::processEvents();
        }
        QCoreApplication::processEvents();
        // Covers the last pass of the loop and the call above together, or everything since the
        // start if Mark finished at once.
        longestTurn = std::max(longestTurn, turn.elapsed());
    }
    state.counters["longest_turn_ms"] = static_cast<double>(longestTurn);
    if (panes.subscriptionTree->unreadTotal() != 0) {
        state.SkipWithError("some items were left unread");
    }
    state.SetItemsProcessed(state.iterations() * kSubscriptions * kItemsEach);
}
BENCHMARK(MarkAFolderOf100SubscriptionsOf50ItemsRead)->Unit(benchmark::kMillisecond);

} // namespace
