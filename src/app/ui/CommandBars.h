#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include "support/ui/CommandSet.h"

class QAction;
class QEvent;
class QKeyEvent;
class QMenu;
class QToolBar;
class QWidget;

namespace tamsik {

class CommandDispatch;
class frmPrinc;
struct Settings;

// The main menu, the four pop-up menus and the two toolbars of the main window, and the two
// appearance commands that change them. Every command goes to `dispatch` by its key, except
// quitting and the appearance commands, which are carried out here.
//
// The menus and toolbars belong to the widgets they are shown in (the main window, and the
// subscription tree for its pop-up) and live as long as they do. This object is a child of the
// main window; whoever creates it may delete it earlier. `settings` and `dispatch` outlive it.
class CommandBars : public QObject, public CommandSet {
    Q_OBJECT
public:
    CommandBars(frmPrinc& window, Settings& settings, CommandDispatch& dispatch);
    ~CommandBars() override;

    QAction* action(const QString& key) const override { return m_actions.value(key); }
    // Also the pop-up menus "mnuPopUpListView", "mnuPopUpListViewHeader", "mnuTreeView" and
    // "mnuAttachment".
    QMenu* menu(const QString& key) const override { return m_menus.value(key); }
    QWidget* button(const QString& key) const override;
    QToolBar* tlbBrowser() const { return m_tlbBrowser; }

    // "mnuOffice" or "mnuStandard". The main menu, the item-list pop-up and the toolbars change
    // at once; the other pop-ups keep the look they were built with until the next start.
    void ChangeStyle(const QString& key);
    // "mnuTBGrande" or "mnuTBPetite".
    void ChangeToolbarSize(const QString& key);

protected:
    // The address box lets the menus' shortcuts through, but for the keys it edits with.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildMenus();
    void BuildToolbars();
    void ExclusivePair(const QString& first, const QString& second, bool firstChecked);
    void ShowStyle(bool office);
    void ShowToolbarSize(bool smallIcons);
    void Run(const QString& key);
    bool IsMenuShortcut(const QKeyEvent& key) const;

    frmPrinc& m_window;
    Settings& m_settings;
    CommandDispatch& m_dispatch;
    QToolBar* m_tlbBrowser = nullptr;
    QHash<QString, QAction*> m_actions;
    QHash<QString, QMenu*> m_menus;
};

} // namespace tamsik
