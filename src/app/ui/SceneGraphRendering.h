#pragma once

namespace tamsik {

// The embedded browser draws through Qt Quick, which by default composes on OpenGL; a window
// holding such a view is then put together on OpenGL too, whole, at every repaint of any of its
// widgets. Where OpenGL itself runs on the CPU (a software renderer, or none at all), that is a
// full-window composition on the CPU for each blink of the address box's caret and each status
// text: Qt Quick then draws in software instead, and only what changed is repainted.
//
// To be called once the application exists and before the first web view is made. A choice
// made by the user through QT_QUICK_BACKEND is left as it is.
void ChooseSceneGraphRendering();

} // namespace tamsik
