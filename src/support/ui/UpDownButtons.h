#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

namespace tamsik {

// An up-down control: a pair of arrow buttons beside a text box, its buddy, that step the
// number the box holds within a range. The range limits the buttons only: a number typed into
// the box stays as typed until an arrow moves it. The Up and Down keys in the box step too.
// It owns its two buttons, not the box.
class UpDownButtons : public QWidget {
    Q_OBJECT
public:
    UpDownButtons(QLineEdit* buddy, int minimum, int maximum, int step, QWidget* parent);

    // One click on the up arrow for a positive count, on the down arrow for a negative one.
    void stepBy(int clicks);

    QToolButton* upButton() const { return m_up; }
    QToolButton* downButton() const { return m_down; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* m_buddy;
    int m_minimum;
    int m_maximum;
    int m_step;
    QToolButton* m_up = nullptr;
    QToolButton* m_down = nullptr;
};

} // namespace tamsik
