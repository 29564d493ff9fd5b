#pragma once

#include <QObject>

class QSocketNotifier;

namespace tamsik {

// Turns SIGTERM, SIGINT and SIGHUP (a session that ends without asking, `kill`, Ctrl+C in a
// terminal) into `terminationRequested` on the event loop, so that the program closes through
// its normal shutdown and saves what the user read instead of dying with it. One per process;
// owns the pipe the signal handler writes into.
class TerminationSignal : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignal(QObject* parent = nullptr);
    ~TerminationSignal() override;

signals:
    void terminationRequested();

private:
    void onSignalled();

    QSocketNotifier* m_notifier = nullptr;
};

} // namespace tamsik
