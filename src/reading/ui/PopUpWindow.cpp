#include "reading/ui/PopUpWindow.h"

#include <QVBoxLayout>
#include <QWebEngineView>

#include "reading/ui/BrowserPage.h"

namespace tamsik {
namespace {

// What most pop-ups are drawn for: a small form or a picture.
constexpr int kWidth = 640;
constexpr int kHeight = 480;

} // namespace

PopUpWindow::PopUpWindow(BrowserPage* page, QWidget* owner)
    : QWidget(owner, Qt::Window)
    , m_view(new QWebEngineView(this)) {
    setObjectName("PopUpWindow");
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    // The view deletes its children after it has let go of its page.
    page->setParent(m_view);
    m_view->setPage(page);
    setWindowTitle(page->title());
    connect(page, &QWebEnginePage::titleChanged, this, &QWidget::setWindowTitle);
    connect(page, &QWebEnginePage::windowCloseRequested, this, &QWidget::close);
    resize(kWidth, kHeight);
}

} // namespace tamsik
