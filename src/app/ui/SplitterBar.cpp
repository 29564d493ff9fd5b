/*
 * Tracks a left-button drag in m_dragging and reports it through signals, without moving the bar
 * itself, so a drop is emitted just for a press that began here.
 */
#include "app/ui/SplitterBar.h"

#include <QMouseEvent>

namespace tamsik {

SplitterBar::SplitterBar(Qt::Orientation orientation, QWidget* parent)
    : QWidget(parent)
    , m_orientation(orientation) {
    setCursor(orientation == Qt::Vertical ? Qt::SplitHCursor : Qt::SplitVCursor);
    setAutoFillBackground(true);
    setShade(QPalette::Button);
}

void SplitterBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    m_dragging = true;
    setShade(QPalette::Dark);
}

void SplitterBar::mouseMoveEvent(QMouseEvent* event) {
    if (m_dragging) {
        // Qt keeps sending moves to the pressed widget, so the position may lie outside the bar
        // and be negative.
        const QPoint at = event->position().toPoint();
        emit dragged(m_orientation == Qt::Vertical ? at.x() : at.y());
    }
}

void SplitterBar::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_dragging || event->button() != Qt::LeftButton) {
        return;
    }
    m_dragging = false;
    setShade(QPalette::Button);
    emit dropped();
}

void SplitterBar::setShade(QPalette::ColorRole role) {
    QPalette shaded = palette();
    // Just the Window role is overwritten; Button and Dark keep their colours for the next change.
    shaded.setColor(QPalette::Window, palette().color(role));
    setPalette(shaded);
}

} // namespace tamsik
