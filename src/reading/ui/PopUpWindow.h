#pragma once

#include <QWidget>

class QWebEngineView;

namespace tamsik {

class BrowserPage;

// A window of its own for a pop-up the user allowed, titled as its page. Takes the page, shows it
// in its own view and deletes itself, the view and the page when it is closed, by the user or by
// the page's script. A child of `owner` (the main window), so that it goes when that one does.
class PopUpWindow : public QWidget {
    Q_OBJECT
public:
    PopUpWindow(BrowserPage* page, QWidget* owner);

    QWebEngineView* view() const { return m_view; }

private:
    QWebEngineView* m_view;
};

} // namespace tamsik
