#include "app/ui/frmPrinc.h"

#include <QCloseEvent>

namespace tamsik {

frmPrinc::frmPrinc(QWidget* parent)
    : QMainWindow(parent) {
    setObjectName("frmPrinc");
    setWindowTitle("Tamsik 3.1");
}

void frmPrinc::closeEvent(QCloseEvent* event) {
    if (!m_closed) {
        m_closed = true;
        emit closing();
    }
    event->accept();
}

} // namespace tamsik
