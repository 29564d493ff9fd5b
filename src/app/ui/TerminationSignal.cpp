/*
 * Carries a signal from its handler to the event loop through a pipe: the handler writes a byte,
 * the notifier wakes on it, and onSignalled empties the pipe and emits the signal.
 */
#include "app/ui/TerminationSignal.h"

#include <QSocketNotifier>

#ifndef _WIN32
#include <csignal>

#include <fcntl.h>
#include <unistd.h>
#endif

namespace tamsik {

#ifndef _WIN32
namespace {

// A signal handler may do next to nothing: it writes one byte that the event loop then reads.
int g_pipe[2] = {-1, -1};

void OnTerminationSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
}

} // namespace
#endif

TerminationSignal::TerminationSignal(QObject* parent)
    : QObject(parent) {
#ifndef _WIN32
    // A second object, or a failed pipe, leaves m_notifier null, by which the destructor knows it
    // has nothing to undo.
    if (g_pipe[0] >= 0 || ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        return;
    }
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignal::onSignalled);
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        ::sigaction(signal, &action, nullptr);
    }
#endif
}

TerminationSignal::~TerminationSignal() {
#ifndef _WIN32
    if (m_notifier == nullptr) {
        return;
    }
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    // Default handling returns before the pipe closes, so the handler is not left writing to a
    // closed descriptor.
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        ::sigaction(signal, &action, nullptr);
    }
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
#endif
}

void TerminationSignal::onSignalled() {
#ifndef _WIN32
    char bytes[16];
    // Ends when the non-blocking pipe is empty; signals that piled up, say two, give one emission.
    while (::read(g_pipe[0], bytes, sizeof bytes) > 0) {
    }
#endif
    emit terminationRequested();
}

} // namespace tamsik
