#pragma once

#include <initializer_list>
#include <memory>

#include <QFile>
#include <QMessageBox>
#include <QTest>

#include "SubscriptionTreeWindow.h"
#include "support/ui/MessageBoxAnswerer.h"

namespace tamsik::test {

// The tree of feeds_unread_counts.xml, whose counts say Monde 3, Tennis 0, Club 4 and nothing of
// Blog, in a window shown and active, every question answered `answer`. The subscriptions of
// `cachedItems` get rss20_cached_items.xml as their cache file ("Gardé un", "Gardé deux",
// unread), those of `readAndDeleted` rss20_read_and_deleted.xml ("Neuf un", "Lu", "Neuf deux",
// "Neuf trois", and one deleted). Keys: Monde 2, Tennis 4, Club 6, Blog 10.
struct UnreadTreeWindow {
    UnreadTreeWindow(std::initializer_list<const char*> cachedItems,
                     std::initializer_list<const char*> readAndDeleted = {},
                     QMessageBox::StandardButton answer = QMessageBox::Yes)
        : data("feeds_unread_counts.xml", cachedItems)
        , boxes(answer) {
        for (const char* key : readAndDeleted) {
            QFile::copy(Fixture("rss20_read_and_deleted.xml"), data.cacheFile(key));
            QFile(data.cacheFile(key)).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
        window = std::make_unique<TreeWindow>(data.path());
        window->window.resize(800, 600);
        window->window.show();
        window->window.activateWindow();
        shown = QTest::qWaitForWindowActive(&window->window);
        window->tree->LoadTree();
    }

    DataDirectory data;
    MessageBoxAnswerer boxes;
    std::unique_ptr<TreeWindow> window;
    bool shown = false; // and active, so that shortcuts reach it
};

} // namespace tamsik::test
