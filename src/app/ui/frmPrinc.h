#pragma once

#include <map>
#include <string>

#include <QMainWindow>
#include <QString>

#include "app/core/RebarLayout.h"
#include "subscriptions/ui/FavoritesTree.h"
#include "support/ui/StatusLine.h"

class QLabel;
class QLineEdit;
class QMenuBar;
class QProgressBar;
class QShowEvent;
class QStatusBar;
class QToolBar;
class QTreeWidget;
class QWebEngineView;

namespace tamsik {

class RepaintThrottle;

class ItemFilterBar;
class PaneArea;
struct Settings;

// The main window: the frame that the panes of each subsystem live in. It builds and places the
// bands, panes, splitters and status bar and keeps the settings of its own layout (splitters,
// band layout); the panes' behaviour belongs to their subsystems. The window owns every widget
// it shows; `settings` outlives it. Whoever created it runs the shutdown on `closing`.
class frmPrinc : public QMainWindow {
    Q_OBJECT
public:
    explicit frmPrinc(Settings& settings, QWidget* parent = nullptr);
    ~frmPrinc() override;

    // The three bands: the menu bar alone on the first row, the main toolbar and the address
    // bar sharing the second.
    QToolBar* tbrMenu() const { return m_tbrMenu; }     // band "MenuBar", holds `menuBar`
    QMenuBar* mainMenuBar() const { return m_menuBar; } // shows the main menu `m_cMenu`
    QToolBar* cToolbar1() const { return m_cToolbar1; } // band "ToolBar"
    QToolBar* styleBar() const { return m_styleBar; }   // band "StyleBar", holds `fraToolbar`
    QLineEdit* txtURL() const { return m_txtURL; }
    QLabel* Image1() const { return m_Image1; }

    FavoritesTree* tvwFavoris() const { return m_tvwFavoris; }
    // The list pane `fraItems`: the filter bar along its top, the item list below it.
    QWidget* listPane() const { return m_listPane; }
    ItemFilterBar* itemFilterBar() const { return m_filterBar; }
    QTreeWidget* lvwItems() const { return m_lvwItems; }
    QWebEngineView* WebBrowser1() const { return m_WebBrowser1; }
    QStatusBar* stabPrinc() const { return m_stabPrinc; }
    QLabel* statePanel() const { return m_statePanel; } // the status text
    QProgressBar* prbChargement() const { return m_prbChargement; }
    StatusLine statusLine() const {
        return {*m_statePanel, *m_prbChargement, m_statePainting, m_progressPainting};
    }

    // Puts the browser toolbar into its host above the browser pane; the window owns it then.
    void setBrowserToolbar(QToolBar* toolbar);
    // 26 pixels with small toolbars, 50 with large ones.
    void setBrowserToolbarHostHeight(int pixels);

    // Places every pane from the window's size and the two splitter settings.
    void LayoutPanes();

    // The band layout as the `Bands` element of params.xml, and back. A window never shown has
    // never laid its bands out: it gives the layout as it was restored.
    QString currentRebarLayout() const;
    void RestoreRebarLayout(const QString& bands);

    // With a tray icon to come back from, minimising hides the window; without one it stays
    // minimised so that it is never stranded.
    void setHidesWhenMinimised(bool hides) { m_hidesWhenMinimised = hides; }

signals:
    // Emitted once, while the window and all its panes still exist, when it is being closed.
    // Closing cannot be cancelled.
    void closing();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildBands();
    void buildPanes();
    void buildStatusBar();

    Settings& m_settings;
    QToolBar* m_tbrMenu = nullptr;
    QMenuBar* m_menuBar = nullptr;
    QToolBar* m_cToolbar1 = nullptr;
    QToolBar* m_styleBar = nullptr;
    QLineEdit* m_txtURL = nullptr;
    QLabel* m_Image1 = nullptr;
    PaneArea* m_panes = nullptr;
    FavoritesTree* m_tvwFavoris = nullptr;
    QWidget* m_listPane = nullptr;
    ItemFilterBar* m_filterBar = nullptr;
    QTreeWidget* m_lvwItems = nullptr;
    QWebEngineView* m_WebBrowser1 = nullptr;
    QStatusBar* m_stabPrinc = nullptr;
    QLabel* m_statePanel = nullptr;
    QProgressBar* m_prbChargement = nullptr;
    // Through a run of updates, the status text and the progress bar paint a few times a second.
    RepaintThrottle* m_statePainting = nullptr;
    RepaintThrottle* m_progressPainting = nullptr;
    std::map<std::string, RebarBand> m_bands; // by name, as read: id, chevron, caption, fixed mark
    std::string m_restoredLayout;
    bool m_everShown = false;
    bool m_hidesWhenMinimised = false;
    bool m_closed = false;
};

} // namespace tamsik
