#include "app/ui/frmPrinc.h"

#include <algorithm>
#include <chrono>
#include <map>

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QResizeEvent>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWebEngineView>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "app/core/RebarLayout.h"
#include "app/core/Settings.h"
#include "app/ui/PaneArea.h"
#include "reading/ui/ItemFilterBar.h"
#include "support/core/Version.h"
#include "support/ui/RepaintThrottle.h"

namespace tamsik {
namespace {

// A status-bar panel that asks for its width but gives way in a narrow window.
class Panel : public QLabel {
public:
    Panel(const QString& name, int width, QWidget* parent)
        : QLabel(parent)
        , m_width(width) {
        setObjectName(name);
    }
    QSize sizeHint() const override { return {m_width, QLabel::sizeHint().height()}; }
    // A label's own minimum width follows its text, so without this a long message would keep the
    // window from becoming narrow.
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

private:
    int m_width;
};

// The status text's panel: a label inside a box of its own, which it fills. A new text changes
// the label's size hint, and the status bar answers every layout request by painting itself
// whole, over a label whose painting waits (see RepaintThrottle): a box without a layout takes
// the request in its place.
class TextPanel : public QWidget {
public:
    TextPanel(const QString& labelName, int width, QWidget* parent)
        : QWidget(parent)
        , m_label(new Panel(labelName, width, this))
        , m_width(width) {}
    QLabel* label() const { return m_label; }
    QSize sizeHint() const override { return {m_width, m_label->sizeHint().height()}; }
    QSize minimumSizeHint() const override { return {0, m_label->minimumSizeHint().height()}; }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        m_label->setGeometry(rect());
    }

private:
    QLabel* m_label;
    int m_width;
};

constexpr int kReadColumnWidthPixels = params::kReadColumnWidth;
// Four paints a second at the most.
constexpr std::chrono::milliseconds kStatusPaintInterval{250};

// A band can be dragged to another place but not torn off into a window of its own; its position
// therefore stays one inside the main window, which is what the layout records.
QToolBar* Band(const QString& name, QWidget* parent) {
    auto* band = new QToolBar(parent);
    band->setObjectName(name);
    band->setMovable(true);
    band->setFloatable(false);
    return band;
}

// The embedded browser's sandbox cannot start as root; it stays on for every other user.
void AllowBrowserAsRoot() {
#ifndef _WIN32
    if (::geteuid() == 0) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
#endif
}

} // namespace

frmPrinc::frmPrinc(Settings& settings, QWidget* parent)
    : QMainWindow(parent)
    , m_settings(settings) {
    setObjectName("frmPrinc");
    setWindowTitle(QStringLiteral("Tamsik ") +
                   QString::fromLatin1(kShortVersion.data(), static_cast<qsizetype>(kShortVersion.size())));
    buildBands();
    buildPanes();
    buildStatusBar();
    RestoreRebarLayout(QString::fromStdString(settings.rebarLayout));
}

frmPrinc::~frmPrinc() = default;

void frmPrinc::buildBands() {
    m_tbrMenu = Band("tbrMenu", this);
    m_menuBar = new QMenuBar(m_tbrMenu);
    m_menuBar->setObjectName("m_cMenu");
    // On platforms with a global menu bar the menu would otherwise leave its band and appear
    // outside the window.
    m_menuBar->setNativeMenuBar(false);
    m_tbrMenu->addWidget(m_menuBar);

    m_cToolbar1 = Band("cToolbar1", this);

    m_styleBar = Band("StyleBar", this);
    auto* frame = new QWidget(m_styleBar);
    frame->setObjectName("fraToolbar");
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(4, 0, 4, 0);
    auto* label = new QLabel(QStringLiteral("URL :"), frame);
    label->setObjectName("Label1");
    m_txtURL = new QLineEdit(QStringLiteral("http://"), frame);
    m_txtURL->setObjectName("txtURL");
    m_Image1 = new QLabel(frame);
    m_Image1->setObjectName("Image1");
    m_Image1->setCursor(Qt::PointingHandCursor);
    m_Image1->setToolTip(QStringLiteral("Ouvrir un fichier RSS"));
    row->addWidget(label);
    row->addWidget(m_txtURL, 1);
    row->addWidget(m_Image1);
    m_styleBar->addWidget(frame);
}

void frmPrinc::buildPanes() {
    m_tvwFavoris = new FavoritesTree;
    m_tvwFavoris->setObjectName("tvwFavoris");
    m_tvwFavoris->setHeaderHidden(true);

    m_lvwItems = new QTreeWidget;
    m_lvwItems->setObjectName("lvwItems");
    m_lvwItems->setRootIsDecorated(false);
    m_lvwItems->setUniformRowHeights(true);
    m_lvwItems->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_lvwItems->setHeaderLabels({QStringLiteral("Titre"), QString(), QStringLiteral("Date de publication"),
                                 QStringLiteral("Date de téléchargement"), QStringLiteral("Auteur"),
                                 QStringLiteral("Catégorie")});
    m_lvwItems->header()->setMinimumSectionSize(kReadColumnWidthPixels);
    // Every column keeps the width it is given, the last one too, as the stored widths say.
    m_lvwItems->header()->setStretchLastSection(false);
    // A width of 0 keeps a column hidden.
    for (std::size_t column = 0; column < kColumnCount; ++column) {
        const int index = static_cast<int>(column);
        m_lvwItems->setColumnWidth(index, m_settings.columnWidth[column]);
        m_lvwItems->setColumnHidden(index, m_settings.columnWidth[column] == 0);
    }
    // Columns can be dragged into another order; they start where they were left.
    QHeaderView* header = m_lvwItems->header();
    header->setSectionsMovable(true);
    // The rows have no branches to draw in the first column: the title moves like the others.
    header->setFirstSectionMovable(true);
    for (int place = 0; place < static_cast<int>(kColumnCount); ++place) {
        for (std::size_t column = 0; column < kColumnCount; ++column) {
            if (m_settings.columnPosition[column] == place) {
                header->moveSection(header->visualIndex(static_cast<int>(column)), place);
            }
        }
    }

    // The list pane: the filter row along its top, the list below it.
    m_listPane = new QWidget;
    m_listPane->setObjectName("fraItems");
    m_filterBar = new ItemFilterBar(m_listPane);
    auto* column = new QVBoxLayout(m_listPane);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_filterBar);
    column->addWidget(m_lvwItems, 1);

    AllowBrowserAsRoot();
    m_WebBrowser1 = new QWebEngineView;
    m_WebBrowser1->setObjectName("WebBrowser1");

    m_panes = new PaneArea(m_settings, m_tvwFavoris, m_listPane, m_WebBrowser1, this);
    setCentralWidget(m_panes);
}

void frmPrinc::buildStatusBar() {
    m_stabPrinc = new QStatusBar(this);
    m_stabPrinc->setObjectName("stabPrinc");
    auto* stateBox = new TextPanel("state", 500, m_stabPrinc);
    m_statePanel = stateBox->label();
    auto* progressPanel = new Panel("progressbar", 150, m_stabPrinc);
    auto* inside = new QHBoxLayout(progressPanel);
    inside->setContentsMargins(0, 0, 0, 0);
    m_prbChargement = new QProgressBar(progressPanel);
    m_prbChargement->setObjectName("prbChargement");
    m_prbChargement->setRange(0, 100);
    m_prbChargement->setTextVisible(false);
    m_prbChargement->hide();
    inside->addWidget(m_prbChargement);
    m_statePainting = new RepaintThrottle(*m_statePanel, kStatusPaintInterval);
    m_progressPainting = new RepaintThrottle(*m_prbChargement, kStatusPaintInterval);
    m_stabPrinc->addWidget(stateBox, 500);
    m_stabPrinc->addWidget(progressPanel, 150);
    m_stabPrinc->addWidget(new Panel("glue", 200, m_stabPrinc), 200);
    setStatusBar(m_stabPrinc);
}

// Moves the toolbar into the pane area's host, which then owns it as its parent; the host must
// already have a layout.
void frmPrinc::setBrowserToolbar(QToolBar* toolbar) {
    QWidget* host = m_panes->toolbarHost();
    toolbar->setParent(host);
    host->layout()->addWidget(toolbar);
}

void frmPrinc::setBrowserToolbarHostHeight(int pixels) {
    m_panes->setToolbarHostHeight(pixels);
}

void frmPrinc::LayoutPanes() {
    m_panes->LayoutPanes();
}

// The band order and rows come from the layout; the bands fill their rows as the window's
// width allows. A layout that names no band, or not all of them, falls back to the built-in
// order for the rest.
void frmPrinc::RestoreRebarLayout(const QString& bands) {
    std::optional<RebarLayout> layout = ParseRebarLayout(bands.toStdString());
    if (!layout || layout->bands.empty()) {
        layout = ParseRebarLayout(params::kBuiltInRebarLayout);
    }
    m_restoredLayout = FormatRebarLayout(*layout);
    const std::map<std::string, QToolBar*> byName{
        {"MenuBar", m_tbrMenu}, {"ToolBar", m_cToolbar1}, {"StyleBar", m_styleBar}};
    std::vector<RebarBand> ordered = layout->bands;
    std::stable_sort(ordered.begin(), ordered.end(), [](const RebarBand& a, const RebarBand& b) {
        return a.top != b.top ? a.top < b.top : a.left < b.left;
    });
    for (const auto& [name, band] : byName) {
        removeToolBar(band);
    }
    m_bands.clear();
    std::optional<int> rowTop;
    for (const RebarBand& band : ordered) {
        const auto found = byName.find(band.data);
        if (found == byName.end() || m_bands.count(band.data) != 0) {
            continue;
        }
        if (rowTop && *rowTop != band.top) {
            addToolBarBreak();
        }
        rowTop = band.top;
        addToolBar(Qt::TopToolBarArea, found->second);
        found->second->show();
        m_bands.emplace(band.data, band);
    }
    const std::optional<RebarLayout> builtIn = ParseRebarLayout(params::kBuiltInRebarLayout);
    for (const RebarBand& band : builtIn->bands) {
        if (m_bands.count(band.data) == 0) {
            addToolBarBreak();
            addToolBar(Qt::TopToolBarArea, byName.at(band.data));
            byName.at(band.data)->show();
            m_bands.emplace(band.data, band);
        }
    }
}

QString frmPrinc::currentRebarLayout() const {
    if (!m_everShown) {
        return QString::fromStdString(m_restoredLayout);
    }
    RebarLayout layout;
    std::vector<int> rowTops;
    for (const auto& [name, stored] : m_bands) {
        const QToolBar* toolbar = name == "MenuBar"   ? m_tbrMenu
                                  : name == "ToolBar" ? m_cToolbar1
                                                      : m_styleBar;
        RebarBand band = stored; // id, chevron, caption and fixed mark as they were read
        const QRect geometry = toolbar->geometry();
        band.left = geometry.left();
        band.top = geometry.top();
        band.right = geometry.left() + geometry.width();
        band.bottom = geometry.top() + geometry.height();
        band.childMinWidth = toolbar->minimumSizeHint().width();
        band.childIdealWidth = toolbar->sizeHint().width();
        if (std::find(rowTops.begin(), rowTops.end(), band.top) == rowTops.end()) {
            rowTops.push_back(band.top);
        }
        layout.bands.push_back(std::move(band));
    }
    std::sort(layout.bands.begin(), layout.bands.end(), [](const RebarBand& a, const RebarBand& b) {
        return a.top != b.top ? a.top < b.top : a.left < b.left;
    });
    layout.rowCount = static_cast<int>(rowTops.size());
    return QString::fromStdString(FormatRebarLayout(layout));
}

void frmPrinc::closeEvent(QCloseEvent* event) {
    if (!m_closed) {
        // Set before the signal, so that a handler which closes the window again does not cause a
        // second one; every close event is still accepted.
        m_closed = true;
        emit closing();
    }
    event->accept();
}

// Minimising never quits: with a tray to come back from, the window leaves the taskbar.
void frmPrinc::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    m_everShown = true;
}

// Minimising never quits: with a tray to come back from, the window leaves the taskbar.
void frmPrinc::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && isMinimized() && m_hidesWhenMinimised) {
        // Hiding waits until the event loop has finished with the state change. The window may
        // have been restored by then, hence the second test, and with this as context the call is
        // dropped if the window is gone.
        QTimer::singleShot(0, this, [this] {
            if (isMinimized()) {
                hide();
            }
        });
    }
}

} // namespace tamsik
