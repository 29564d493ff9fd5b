#pragma once

#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QTimer>

namespace tamsik::test {

// What a message box showed before the test answered it.
struct SeenMessageBox {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // The button Enter presses.
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
};

// Answers the message boxes the code under test opens: every box that becomes the active modal
// window is recorded, once it is shown to the user, and answered with `button`. The code under
// test shows its boxes as a user would see them; nothing in it is suppressed for the tests.
class MessageBoxAnswerer : public QObject {
    Q_OBJECT
public:
    explicit MessageBoxAnswerer(QMessageBox::StandardButton button, QObject* parent = nullptr);

    const QList<SeenMessageBox>& seen() const { return m_seen; }

private:
    void answerActiveBox();

    QMessageBox::StandardButton m_button;
    QTimer m_poll;
    QList<SeenMessageBox> m_seen;
};

} // namespace tamsik::test
