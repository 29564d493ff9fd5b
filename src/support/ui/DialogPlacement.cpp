/*
 * Computes a centred top-left corner and moves a dialog there in its parent's coordinates on
 * screen.
 */
#include "support/ui/DialogPlacement.h"

#include <QWidget>

namespace tamsik {

QPoint CentredOn(const QRect& owner, const QSize& size) {
    return {owner.left() + (owner.width() - size.width()) / 2,
            owner.top() + (owner.height() - size.height()) / 2};
}

void CentreOnOwner(QWidget& dialog) {
    const QWidget* owner = dialog.parentWidget();
    if (owner == nullptr) {
        return;
    }
    const QWidget* window = owner->window();
    const QRect ownerFrame = window->frameGeometry();
    QSize frame = dialog.frameGeometry().size();
    // Equal sizes mean no frame is known yet: with an owner framed 816x639 around 800x600, a
    // 400x300 dialog counts as 416x339.
    if (frame == dialog.size()) {
        frame += ownerFrame.size() - window->size();
    }
    dialog.move(CentredOn(ownerFrame, frame));
}

} // namespace tamsik
