/*
 * Two settings, the left bar's x and the list's height, decide where the panes stand. LayoutPanes
 * turns them and the widget's size into geometry at every resize and after every drop. A drag
 * moves just the bar; the drop writes the bar's position into the settings and lays out again, so
 * a resize in mid-drag puts the bar back where the settings have it.
 */
#include "app/ui/PaneArea.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWebEngineView>

#include "app/core/Settings.h"
#include "app/ui/SplitterBar.h"

namespace tamsik {
namespace {

// A bare cast would wrap 40000 to -25536; clamped first, it is stored as 32767.
std::int16_t Clamped16(int value) {
    return static_cast<std::int16_t>(std::clamp<int>(value, std::numeric_limits<std::int16_t>::min(),
                                                     std::numeric_limits<std::int16_t>::max()));
}

// A pane too small to show gets no size at all; the other panes are still placed.
void Place(QWidget* pane, int left, int top, int width, int height) {
    if (pane != nullptr) {
        pane->setGeometry(left, top, std::max(0, width), std::max(0, height));
    }
}

} // namespace

PaneArea::PaneArea(Settings& settings, QTreeWidget* tree, QWidget* listPane, QWebEngineView* browser,
                   QWidget* parent)
    : QWidget(parent)
    , m_settings(settings)
    , m_tree(tree)
    , m_listPane(listPane)
    , m_browser(browser)
    , m_host(new QWidget(this))
    , m_picHorizontalSplit(new SplitterBar(Qt::Vertical, this))
    , m_picVerticalSplit(new SplitterBar(Qt::Horizontal, this)) {
    m_host->setObjectName("cToolbarHost1");
    m_host->setLayout(new QVBoxLayout);
    m_host->layout()->setContentsMargins(0, 0, 0, 0);
    m_picHorizontalSplit->setObjectName("picHorizontalSplit");
    m_picVerticalSplit->setObjectName("picVerticalSplit");
    // Only the thickness matters here: LayoutPanes reads it back from each bar and sets the other
    // dimension.
    m_picHorizontalSplit->resize(kBarThickness, 0);
    m_picVerticalSplit->resize(0, kBarThickness);
    for (QWidget* pane : {static_cast<QWidget*>(m_tree), m_listPane, static_cast<QWidget*>(m_browser)}) {
        pane->setParent(this);
    }
    setToolbarHostHeight(settings.smallToolbars ? 26 : 50);
    connect(m_picHorizontalSplit, &SplitterBar::dragged, this, &PaneArea::dragHorizontalSplit);
    connect(m_picHorizontalSplit, &SplitterBar::dropped, this, &PaneArea::dropHorizontalSplit);
    connect(m_picVerticalSplit, &SplitterBar::dragged, this, &PaneArea::dragVerticalSplit);
    connect(m_picVerticalSplit, &SplitterBar::dropped, this, &PaneArea::dropVerticalSplit);
}

// Resizes the host alone; the browser below it follows at the next LayoutPanes.
void PaneArea::setToolbarHostHeight(int pixels) {
    m_host->resize(m_host->width(), pixels);
}

void PaneArea::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayoutPanes();
}

void PaneArea::LayoutPanes() {
    const int treeHeight = height() - kBottomGap;
    Place(m_tree, kMargin, kTopGap, m_settings.splitHorizontal, treeHeight);
    Place(m_picHorizontalSplit, m_settings.splitHorizontal, kTopGap, m_picHorizontalSplit->width(),
          treeHeight);
    // Read back from the bar, which therefore has to be placed first. At width 1000 and a split of
    // 200 the bar covers 200 to 205 and the list gets 1000 - 200 - 7 = 793 pixels, ending at 998.
    const int listLeft = m_picHorizontalSplit->x() + m_picHorizontalSplit->width();
    const int listWidth = width() - m_settings.splitHorizontal - kRightGap;
    Place(m_listPane, listLeft, kTopGap, listWidth, m_settings.splitVertical);
    Place(m_picVerticalSplit, listLeft, kTopGap + m_settings.splitVertical, listWidth,
          m_picVerticalSplit->height());
    const int hostTop = m_picVerticalSplit->y() + m_picVerticalSplit->height();
    Place(m_host, listLeft, hostTop, listWidth, m_host->height());
    // At height 600, a split of 250 and a 26-pixel host this is 600 - 250 - 5 - 26 - 5 = 314, from
    // 284 down to 598.
    const int browserHeight =
        height() - m_settings.splitVertical - m_picVerticalSplit->height() - m_host->height() - kBottomGap;
    Place(m_browser, listLeft, hostTop + m_host->height(), listWidth, browserHeight);
}

// Only the bar moves during a drag, and only within its bounds; the panes follow at the drop.
void PaneArea::dragHorizontalSplit(int offset) {
    // The offset counts from the bar's own left edge, so adding x() gives a position in this
    // widget. One out of bounds is ignored, not clamped: at width 1000 the bar accepts 14 to 986.
    const int candidate = m_picHorizontalSplit->x() + offset;
    if (candidate > kSideBound && candidate < width() - kSideBound) {
        m_picHorizontalSplit->move(candidate, m_picHorizontalSplit->y());
    }
}

void PaneArea::dropHorizontalSplit() {
    m_settings.splitHorizontal = Clamped16(m_picHorizontalSplit->x());
    LayoutPanes();
}

void PaneArea::dragVerticalSplit(int offset) {
    const int candidate = m_picVerticalSplit->y() + offset;
    if (candidate > kSideBound && candidate < height() - kStatusBarBound) {
        m_picVerticalSplit->move(m_picVerticalSplit->x(), candidate);
    }
}

// The list keeps its top below the bands, so the bar settles that much lower than dropped.
void PaneArea::dropVerticalSplit() {
    m_settings.splitVertical = Clamped16(m_picVerticalSplit->y());
    LayoutPanes();
}

} // namespace tamsik
