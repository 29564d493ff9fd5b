#pragma once

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidgetItem>
#include <QTreeWidgetItemIterator>
#include <QWebEngineView>

#include "app/core/Settings.h"
#include "app/ui/CommandBars.h"
#include "app/ui/frmPrinc.h"
#include "reading/ui/BrowserPane.h"
#include "reading/ui/ItemList.h"
#include "subscriptions/core/SubscriptionFile.h"
#include "subscriptions/ui/FavoritesTree.h"
#include "subscriptions/ui/FeedOnDisplay.h"
#include "subscriptions/ui/FeedOpener.h"
#include "subscriptions/ui/SubscriptionTree.h"
#include "support/core/clsDES.h"
#include "support/ui/CommandDispatch.h"
#include "support/ui/DialogAnswerer.h"
#include "support/ui/FileContents.h"
#include "support/ui/FilePaths.h"
#include "support/ui/MainWindowFixture.h"
#include "support/ui/MessageBoxAnswerer.h"
#include "support/ui/Pictures.h"

// What the tests of the subscription tree share: the main window wired as the program wires it,
// a data directory built from fixtures, a dialog answerer, and the tree and feeds.xml written out
// as lines to compare.
namespace tamsik::test {

// Only its first eight characters reach the cipher; the fixtures' passwords are enciphered under it.
inline const std::string kPasswordKeyPrefix = "Test-Pfx";

inline QString Fixture(const char* name) {
    return QFINDTESTDATA(QStringLiteral("fixtures/") + QLatin1String(name));
}

// A fresh data directory: feeds.xml from a fixture (none for an empty name), the feeds
// directory with a cache file for each key given, and the start page.
class DataDirectory {
public:
    DataDirectory(const char* feedsFixture, std::initializer_list<const char*> cachedKeys) {
        QDir(m_dir.path()).mkdir(QStringLiteral("feeds"));
        if (*feedsFixture != '\0') {
            QFile::copy(Fixture(feedsFixture), feedsXml());
            QFile(feedsXml()).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
        for (const char* key : cachedKeys) {
            QFile::copy(Fixture("rss20_cached_items.xml"), cacheFile(key));
            QFile(cacheFile(key)).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
        QFile home(filePath("home.htm"));
        if (home.open(QIODevice::WriteOnly)) {
            home.write("<html><body>Accueil</body></html>");
        }
    }

    bool isValid() const { return m_dir.isValid(); }
    std::filesystem::path path() const { return ToPath(m_dir.path()); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }
    QString feedsXml() const { return filePath(QStringLiteral("feeds.xml")); }
    QString cacheFile(const QString& key) const { return filePath(QStringLiteral("feeds/%1.xml").arg(key)); }
    QUrl homePage() const { return QUrl::fromLocalFile(filePath(QStringLiteral("home.htm"))); }

private:
    QTemporaryDir m_dir;
};

// The main window put together as the program does, with the fixtures' password prefix, and
// the panes the tree's tests look at.
struct TreeWindow : MainWindowFixture {
    explicit TreeWindow(const std::filesystem::path& dataDirectory)
        : MainWindowFixture(dataDirectory, {}, Installation()) {}

    static InstallationSettings Installation() {
        InstallationSettings installation;
        installation.passwordKeyPrefix = kPasswordKeyPrefix;
        return installation;
    }

    BrowserPane* pane = panes.browserPane;
    ItemList* list = panes.itemList;
    FeedOpener* opener = panes.feedOpener;
    SubscriptionTree* tree = panes.subscriptionTree;

    FavoritesTree* tvw() const { return window.tvwFavoris(); }

    // The node with this name, searched in the whole tree; its text may show a count after it.
    QTreeWidgetItem* node(const QString& name) const {
        QList<QTreeWidgetItem*> found;
        for (QTreeWidgetItemIterator it(tvw()); *it != nullptr; ++it) {
            if (FavoritesTree::NodeName(*it) == name) {
                found.append(*it);
            }
        }
        return found.size() == 1 ? found.first() : nullptr;
    }

    QStringList listedTitles() const {
        QStringList titles;
        for (int row = 0; row < window.lvwItems()->topLevelItemCount(); ++row) {
            titles.append(window.lvwItems()->topLevelItem(row)->text(0));
        }
        return titles;
    }

    // Which of "actualiser", "supprimer", "proprietes" and "ajouter" are enabled, as 1s and 0s.
    QString toolbarStates() const { return States({"actualiser", "supprimer", "proprietes", "ajouter"}); }
    // The same for "mnuRafraichir", "mnuSupprimer", "mnuProprietes" and "mnuNouveauDossier".
    QString popUpStates() const {
        return States({"mnuRafraichir", "mnuSupprimer", "mnuProprietes", "mnuNouveauDossier"});
    }

    // A mouse click in the middle of the node, as the user makes it.
    void click(QTreeWidgetItem* item) const {
        tvw()->scrollToItem(item);
        QTest::mouseClick(tvw()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          tvw()->visualItemRect(item).center());
    }

    // A right click in the middle of the node. The window system asks for the context menu after
    // the press, which the test sends itself since its mouse events go to the widget directly.
    void rightClick(QTreeWidgetItem* item) const {
        tvw()->scrollToItem(item);
        QWidget* viewport = tvw()->viewport();
        const QPoint position = tvw()->visualItemRect(item).center();
        QTest::mousePress(viewport, Qt::RightButton, Qt::NoModifier, position);
        QContextMenuEvent menu(QContextMenuEvent::Mouse, position, viewport->mapToGlobal(position));
        QApplication::sendEvent(viewport, &menu);
        QTest::mouseRelease(viewport, Qt::RightButton, Qt::NoModifier, position);
    }

private:
    QString States(std::initializer_list<const char*> keys) const {
        QString states;
        for (const char* key : keys) {
            states += action(key)->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        }
        return states;
    }
};

inline QString KindOf(const QTreeWidgetItem* node) {
    for (const auto& [picture, name] :
         {std::pair{ListPicture::Folder, "folder"}, std::pair{ListPicture::Subscription, "feed"},
          std::pair{ListPicture::SubscriptionUpdating, "updating"},
          std::pair{ListPicture::TreeRoot, "root"}}) {
        if (FavoritesTree::IsNode(node, picture)) {
            return QLatin1String(name);
        }
    }
    return QStringLiteral("?");
}

// One line per node, indented by depth: name, key, kind, then a subscription's address or
// whether a folder is open.
inline void DumpTree(const QTreeWidgetItem* node, qsizetype depth, QStringList& lines) {
    QString line = QString(depth * 2, QLatin1Char(' ')) + FavoritesTree::NodeName(node) +
                   QStringLiteral(" #") + FavoritesTree::NodeKey(node) + QLatin1Char(' ') + KindOf(node);
    if (FavoritesTree::NodeUrl(node).isEmpty()) {
        line += node->isExpanded() ? QStringLiteral(" open") : QStringLiteral(" closed");
    } else {
        line += QLatin1Char(' ') + FavoritesTree::NodeUrl(node);
    }
    lines.append(line);
    for (int i = 0; i < node->childCount(); ++i) {
        DumpTree(node->child(i), depth + 1, lines);
    }
}

inline QStringList TreeLines(const QTreeWidget* tree) {
    QStringList lines;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        DumpTree(tree->topLevelItem(i), 0, lines);
    }
    return lines;
}

inline void DumpFile(const std::vector<SubscriptionNode>& nodes, qsizetype depth, QStringList& lines) {
    for (const SubscriptionNode& node : nodes) {
        QString line = QString(depth * 2, QLatin1Char(' ')) + QString::fromStdString(node.name) +
                       QStringLiteral(" #") + QString::fromStdString(node.key);
        line += node.isFolder()
                    ? QStringLiteral(" dir visible=") + QString::fromStdString(node.visible.value_or(""))
                    : QStringLiteral(" feed ") + QString::fromStdString(node.settings.url);
        lines.append(line);
        DumpFile(node.children, depth + 1, lines);
    }
}

// feeds.xml as the tree's structure: names, keys, folders' `visible`, subscriptions' addresses.
inline QStringList FileLines(const QString& feedsXml) {
    const std::optional<SubscriptionFileContent> content = LoadSubscriptionFile(ToPath(feedsXml), {});
    if (!content) {
        return {QStringLiteral("<unusable>")};
    }
    QStringList lines;
    DumpFile(content->nodes, 0, lines);
    return lines;
}

// The message boxes a test saw, one "title | text | icon" line each, for one comparison.
inline QString Boxes(const QList<SeenMessageBox>& boxes) {
    QStringList lines;
    for (const SeenMessageBox& box : boxes) {
        lines << QStringLiteral("%1 | %2 | %3").arg(box.title, box.text).arg(static_cast<int>(box.icon));
    }
    return lines.join(QLatin1Char('\n'));
}

// feeds_nested_folders.xml as the loaded tree shows it, one TreeLines line per node.
inline const QStringList kNestedFixtureTree{
    "Favoris #root root open",
    "  Actualités #1 folder open",
    "    Monde #2 feed http://monde.example/rss.xml",
    "    Sport #3 folder closed",
    "      Tennis #4 feed http://tennis.example/rss.xml",
    "      Local #5 folder open",
    "        Club #6 feed http://club.example/rss.xml",
    "  Vide #7 folder closed",
    "    Encore vide #8 folder closed",
    "  Blog #10 feed http://blog.example/rss.xml",
};

} // namespace tamsik::test
