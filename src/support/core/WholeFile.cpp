#include "support/core/WholeFile.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <system_error>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tamsik {
namespace {

// Temporary files are named ".<file name>.<hex digits>.tmp".
std::string TemporaryPrefix(const std::filesystem::path& path) {
    return '.' + path.filename().string() + '.';
}

std::filesystem::path TemporarySibling(const std::filesystem::path& path) {
    static thread_local std::mt19937_64 generator{std::random_device{}()};
    std::ostringstream name;
    name << TemporaryPrefix(path) << std::hex << generator() << ".tmp";
    return path.parent_path() / name.str();
}

void SetError(std::string* error, const std::string& what) {
    if (error != nullptr) {
        *error = what;
    }
}

#ifndef _WIN32

bool IsTemporaryOf(const std::string& name, const std::string& prefix) {
    constexpr std::string_view suffix = ".tmp";
    if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
        return false;
    }
    const std::string_view digits(name.data() + prefix.size(), name.size() - prefix.size() - suffix.size());
    return digits.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

std::string SystemReason(int code) {
    return std::strerror(code);
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// The rename is lasting only once the directory entry itself reached the disk.
void SyncDirectory(const std::filesystem::path& directory) {
    const int fd = ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

bool SameFile(int fd, const std::filesystem::path& path) {
    struct stat opened {};
    struct stat named {};
    return ::fstat(fd, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
           opened.st_ino == named.st_ino;
}

// A save that was killed or lost its power leaves its temporary file behind, and every later save
// names its own anew: without this, a program killed while saving at each shutdown would fill its
// data directory. A writer holds a lock on its temporary file from creation to rename, and the
// system drops the lock when the writer dies, so a temporary file that can be locked belongs to
// nobody any more.
void RemoveAbandonedTemporaries(const std::filesystem::path& path) {
    const std::string prefix = TemporaryPrefix(path);
    const std::filesystem::path directory = path.parent_path().empty() ? "." : path.parent_path();
    std::error_code code;
    std::filesystem::directory_iterator entries(directory, code);
    for (; !code && entries != std::filesystem::directory_iterator(); entries.increment(code)) {
        const std::filesystem::path candidate = entries->path();
        if (!IsTemporaryOf(candidate.filename().string(), prefix)) {
            continue;
        }
        const int fd = ::open(candidate.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) {
            continue;
        }
        struct stat status {};
        if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            SameFile(fd, candidate)) {
            ::unlink(candidate.c_str());
        }
        ::close(fd);
    }
}

// A new temporary file beside `path`, locked against RemoveAbandonedTemporaries: -1 with errno set
// when it cannot be made. Another save's clean-up may remove the file between its creation and
// the lock; it is then made again under another name.
int CreateLockedTemporary(const std::filesystem::path& path, mode_t mode, std::filesystem::path& temporary) {
    constexpr int kAttempts = 8;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        temporary = TemporarySibling(path);
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0) {
            if (errno == EEXIST) {
                continue;
            }
            return -1;
        }
        int locked = 0;
        do {
            locked = ::flock(fd, LOCK_EX);
        } while (locked != 0 && errno == EINTR);
        // Where the file system has no locks, no clean-up can lock the file either: it is left alone.
        if (locked != 0 || SameFile(fd, temporary)) {
            return fd;
        }
        ::close(fd);
    }
    errno = EEXIST;
    return -1;
}

#endif

// Without `ownerOnly`, an existing file keeps its permissions and a new one gets the user's usual
// ones (umask).
bool WriteWhole(const std::filesystem::path& path, std::string_view bytes, std::string* error,
                [[maybe_unused]] bool ownerOnly) {
#ifndef _WIN32
    RemoveAbandonedTemporaries(path);
    std::filesystem::path temporary;
    mode_t mode = 0666;
    struct stat existing {};
    if (ownerOnly) {
        mode = S_IRUSR | S_IWUSR;
    } else if (::stat(path.c_str(), &existing) == 0) {
        mode = existing.st_mode & 07777;
    }
    const int fd = CreateLockedTemporary(path, mode, temporary);
    if (fd < 0) {
        SetError(error, SystemReason(errno));
        return false;
    }
    // The umask only takes bits away; an owner-only file must still be readable by its owner.
    const bool modeSet = !ownerOnly || ::fchmod(fd, mode) == 0;
    if (!modeSet || !WriteAll(fd, bytes) || ::fsync(fd) != 0) {
        const int code = errno;
        ::close(fd);
        ::unlink(temporary.c_str());
        SetError(error, SystemReason(code));
        return false;
    }
    // Renamed while still open, so that the lock keeps another save's clean-up away until the
    // file has its real name. The bytes reached the disk with fsync, which reported any failure
    // to write them; the close has nothing left to report.
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const int code = errno;
        ::unlink(temporary.c_str());
        ::close(fd);
        SetError(error, SystemReason(code));
        return false;
    }
    ::close(fd);
    SyncDirectory(path.parent_path());
    return true;
#else
    const std::filesystem::path temporary = TemporarySibling(path);
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) {
            out.close();
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            SetError(error, "write failed");
            return false;
        }
    }
    std::error_code code;
    std::filesystem::rename(temporary, path, code);
    if (code) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        SetError(error, code.message());
        return false;
    }
    return true;
#endif
}

} // namespace

bool WriteWholeFile(const std::filesystem::path& path, std::string_view bytes, std::string* error) {
    return WriteWhole(path, bytes, error, false);
}

bool WriteWholeFileForOwner(const std::filesystem::path& path, std::string_view bytes, std::string* error) {
    return WriteWhole(path, bytes, error, true);
}

std::optional<std::string> ReadWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (in.bad()) {
        return std::nullopt;
    }
    return std::move(bytes).str();
}

} // namespace tamsik
