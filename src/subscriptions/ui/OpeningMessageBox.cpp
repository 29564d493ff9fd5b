/*
 * Turns an OpeningMessage into a modal QMessageBox and returns the button that closed it.
 */
#include "subscriptions/ui/OpeningMessageBox.h"

#include "subscriptions/core/AddressRules.h"

namespace tamsik {
namespace {

QMessageBox::Icon IconOf(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::Warning:
        return QMessageBox::Warning;
    case MessageIcon::Question:
        return QMessageBox::Question;
    case MessageIcon::None:
        break;
    }
    // MessageIcon::None ends up here, so such a message gets a box without a picture.
    return QMessageBox::NoIcon;
}

} // namespace

QMessageBox::StandardButton ShowOpeningMessage(const OpeningMessage& message, QWidget* owner) {
    QMessageBox box(IconOf(message.icon), QString::fromStdString(message.title),
                    QString::fromStdString(message.text),
                    message.yesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, owner);
    // Refused addresses are shown as typed: markup in them is text, never rendered.
    box.setTextFormat(Qt::PlainText);
    // The yesNo flag that chose the buttons also chooses the default, so Enter answers Yes to a
    // question.
    box.setDefaultButton(message.yesNo ? QMessageBox::Yes : QMessageBox::Ok);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

} // namespace tamsik
