#pragma once

class QWebEnginePage;

namespace tamsik {

// Gives the page's own commands (the browser view's context menu: back, copy, open the link, save
// the picture, ...) their French names. Qt's web engine has no French translation of them.
void NameWebActionsInFrench(QWebEnginePage& page);

} // namespace tamsik
