#pragma once

#include <QMainWindow>

namespace tamsik {

// The main window: the frame that the panes of each subsystem are put into. It owns no
// behaviour of its own beyond the frame; whoever created it runs the shutdown on `closing`.
class frmPrinc : public QMainWindow {
    Q_OBJECT
public:
    explicit frmPrinc(QWidget* parent = nullptr);

signals:
    // Emitted once, while the window and all its panes still exist, when it is being closed.
    // Closing cannot be cancelled.
    void closing();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool m_closed = false;
};

} // namespace tamsik
