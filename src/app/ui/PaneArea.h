#pragma once

#include <QWidget>

class QTreeWidget;
class QWebEngineView;

namespace tamsik {

class SplitterBar;
struct Settings;

// The panes below the bands: the subscription tree on the left, the item list under its filter
// row at the upper right, the browser toolbar host and the browser pane below it, and the two splitter bars
// between them. Places them itself from its size and the two splitter settings, and moves the
// settings when the user drags a bar. Owns the bars and the host; the panes are its children.
class PaneArea : public QWidget {
    Q_OBJECT
public:
    // Measures of the layout, in pixels.
    static constexpr int kMargin = 2;    // left of the tree
    static constexpr int kTopGap = 3;    // between the bands and the panes
    static constexpr int kBottomGap = 5; // the panes end 2 pixels above the status bar
    static constexpr int kRightGap = 7;
    static constexpr int kBarThickness = 5;    // both splitter bars
    static constexpr int kSideBound = 13;      // closest a bar comes to the sides and the bands
    static constexpr int kStatusBarBound = 33; // closest the lower bar comes to the status bar

    // `listPane` holds the item list below its filter row.
    PaneArea(Settings& settings, QTreeWidget* tree, QWidget* listPane, QWebEngineView* browser,
             QWidget* parent = nullptr);

    QWidget* toolbarHost() const { return m_host; }
    void setToolbarHostHeight(int pixels);
    SplitterBar* picHorizontalSplit() const { return m_picHorizontalSplit; }
    SplitterBar* picVerticalSplit() const { return m_picVerticalSplit; }

    void LayoutPanes();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void dragHorizontalSplit(int offset);
    void dropHorizontalSplit();
    void dragVerticalSplit(int offset);
    void dropVerticalSplit();

    Settings& m_settings;
    QTreeWidget* m_tree;
    QWidget* m_listPane;
    QWebEngineView* m_browser;
    QWidget* m_host;
    SplitterBar* m_picHorizontalSplit;
    SplitterBar* m_picVerticalSplit;
};

} // namespace tamsik
