/*
 * Centres one rectangle on another; a window larger than its owner overhangs it on both sides.
 */
#include "support/ui/DialogPlacement.h"

namespace tamsik {

QPoint CentredOn(const QRect& owner, const QSize& size) {
    // Owner left 100, width 300 and window width 401 give 100 - 50 = 50.
    return {owner.left() + (owner.width() - size.width()) / 2,
            owner.top() + (owner.height() - size.height()) / 2};
}

} // namespace tamsik
