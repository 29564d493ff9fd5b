#pragma once

#include <QMessageBox>

namespace tamsik {

struct OpeningMessage;

// Shows one of the messages of opening a feed modally over `owner`, with its title, text and
// icon, and OK, or Yes and No for a question; returns the button pressed.
QMessageBox::StandardButton ShowOpeningMessage(const OpeningMessage& message, QWidget* owner);

} // namespace tamsik
