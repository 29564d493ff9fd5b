/*
 * Polls every 10 ms for an active modal message box, records it and closes it. The timer also
 * fires inside the event loop a modal box runs.
 */
#include "support/ui/MessageBoxAnswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>

#include "support/ui/ShownToTheUser.h"

namespace tamsik::test {

MessageBoxAnswerer::MessageBoxAnswerer(QMessageBox::StandardButton button, QObject* parent)
    : QObject(parent)
    , m_button(button) {
    m_poll.setInterval(10);
    connect(&m_poll, &QTimer::timeout, this, &MessageBoxAnswerer::answerActiveBox);
    m_poll.start();
}

void MessageBoxAnswerer::answerActiveBox() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !ShownToTheUser(*box)) {
        return;
    }
    // Recorded before the click, which may end the box's life.
    m_seen.append({box->windowTitle(), box->text(), box->icon(), box->standardButton(box->defaultButton())});
    if (QAbstractButton* button = box->button(m_button)) {
        button->click();
    } else {
        // Without the wanted button, rejecting keeps the code under test from waiting on.
        box->reject();
    }
}

} // namespace tamsik::test
