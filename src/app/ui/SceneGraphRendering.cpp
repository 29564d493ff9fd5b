#include "app/ui/SceneGraphRendering.h"

#include <string>

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include "app/core/SoftwareRenderer.h"

namespace tamsik {
namespace {

// The GL_RENDERER of the context the windows share with the browser, which the application made
// at start; empty when there is none.
std::string SharedContextRenderer() {
    QOpenGLContext* shared = QOpenGLContext::globalShareContext();
    if (shared == nullptr) {
        return {};
    }
    QOffscreenSurface surface;
    surface.setFormat(shared->format());
    surface.create();
    if (!shared->makeCurrent(&surface)) {
        return {};
    }
    const auto* renderer = reinterpret_cast<const char*>(shared->functions()->glGetString(GL_RENDERER));
    std::string name = renderer != nullptr ? renderer : "";
    shared->doneCurrent();
    return name;
}

} // namespace

void ChooseSceneGraphRendering() {
    if (qEnvironmentVariableIsSet("QT_QUICK_BACKEND")) {
        return;
    }
    if (IsSoftwareRenderer(SharedContextRenderer())) {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    }
}

} // namespace tamsik
