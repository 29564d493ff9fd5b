#pragma once

#include <cstdint>

#include <signal.h>
#include <sys/resource.h>

namespace tamsik::test {

// While it lives, no file this process writes grows past `bytes`: a write that would go further
// fails with EFBIG, as it does on a full disk, after the bytes below the limit went in. The
// signal the system sends for it is ignored meanwhile, so the write reports the failure instead
// of ending the process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(std::uint64_t bytes) {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        m_signalKept = ::sigaction(SIGXFSZ, &ignore, &m_signal) == 0;
        m_limitKept = ::getrlimit(RLIMIT_FSIZE, &m_limit) == 0;
        rlimit limited = m_limit;
        limited.rlim_cur = static_cast<rlim_t>(bytes);
        m_engaged = m_signalKept && m_limitKept && ::setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FileSizeLimit() {
        if (m_limitKept) {
            ::setrlimit(RLIMIT_FSIZE, &m_limit);
        }
        if (m_signalKept) {
            ::sigaction(SIGXFSZ, &m_signal, nullptr);
        }
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool engaged() const { return m_engaged; }

private:
    struct sigaction m_signal {};
    rlimit m_limit{};
    bool m_signalKept = false;
    bool m_limitKept = false;
    bool m_engaged = false;
};

} // namespace tamsik::test
