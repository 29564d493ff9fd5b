#pragma once

#include <chrono>

#include <QObject>
#include <QTimer>

class QWidget;

namespace tamsik {

// Paints a widget that changes in bursts (a status text, a progress bar through a run of
// downloads) at most once every `interval`: a change after a quiet while shows at once, the
// changes that follow it within the interval show together, as they stand, at its end. What
// the widget holds (its text, its value) changes at once; only its painting waits. Whoever
// changes the widget says so first with `aboutToChange` (a progress bar paints as its value is
// set).
//
// While painting waits, the widget's updates are off, so a repaint of the area from elsewhere
// shows its background until the interval ends. A child of the widget.
class RepaintThrottle : public QObject {
    Q_OBJECT
public:
    RepaintThrottle(QWidget& widget, std::chrono::milliseconds interval);

    void aboutToChange();

private:
    void IntervalEnded();

    QWidget& m_widget;
    QTimer m_interval;
    bool m_waiting = false; // a change came within the interval and is not painted yet
};

} // namespace tamsik
