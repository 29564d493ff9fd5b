#include "support/ui/RepaintThrottle.h"

#include <QWidget>

namespace tamsik {

RepaintThrottle::RepaintThrottle(QWidget& widget, std::chrono::milliseconds interval)
    : QObject(&widget)
    , m_widget(widget) {
    m_interval.setSingleShot(true);
    m_interval.setInterval(interval);
    connect(&m_interval, &QTimer::timeout, this, &RepaintThrottle::IntervalEnded);
}

void RepaintThrottle::aboutToChange() {
    if (!m_interval.isActive()) {
        // The widget's own update paints this change; the interval starts with it.
        m_interval.start();
        return;
    }
    if (!m_waiting) {
        m_waiting = true;
        m_widget.setUpdatesEnabled(false);
    }
}

void RepaintThrottle::IntervalEnded() {
    if (!m_waiting) {
        return;
    }
    m_waiting = false;
    // The widget is painted as it now stands, here and not through a posted update: a change
    // in every pass of the event loop would turn updates off again before that update came.
    // A new interval begins.
    m_widget.setUpdatesEnabled(true);
    m_widget.repaint();
    m_interval.start();
}

} // namespace tamsik
