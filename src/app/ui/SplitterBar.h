#pragma once

#include <QWidget>

namespace tamsik {

// A thin bar the user drags to move the border between two panes. It reports where the mouse
// is, relative to the bar, while a drag lasts; whoever owns it decides where it may go and lays
// the panes out again at the end. Darkens while dragged, as a pressed button does.
class SplitterBar : public QWidget {
    Q_OBJECT
public:
    explicit SplitterBar(Qt::Orientation orientation, QWidget* parent = nullptr);

    bool dragging() const { return m_dragging; }

signals:
    void dragged(int offset); // the mouse's x (vertical bar) or y (horizontal bar) on the bar
    void dropped();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void setShade(QPalette::ColorRole role);

    Qt::Orientation m_orientation;
    bool m_dragging = false;
};

} // namespace tamsik
