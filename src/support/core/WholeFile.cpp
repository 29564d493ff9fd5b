#include "support/core/WholeFile.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <system_error>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tamsik {
namespace {

std::filesystem::path TemporarySibling(const std::filesystem::path& path) {
    static thread_local std::mt19937_64 generator{std::random_device{}()};
    std::ostringstream name;
    name << '.' << path.filename().string() << '.' << std::hex << generator() << ".tmp";
    return path.parent_path() / name.str();
}

void SetError(std::string* error, const std::string& what) {
    if (error != nullptr) {
        *error = what;
    }
}

#ifndef _WIN32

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

#endif

// Without `ownerOnly`, an existing file keeps its permissions and a new one gets the user's usual
// ones (umask).
bool WriteWhole(const std::filesystem::path& path, std::string_view bytes, std::string* error,
                [[maybe_unused]] bool ownerOnly) {
    const std::filesystem::path temporary = TemporarySibling(path);
#ifndef _WIN32
    mode_t mode = 0666;
    struct stat existing {};
    if (ownerOnly) {
        mode = S_IRUSR | S_IWUSR;
    } else if (::stat(path.c_str(), &existing) == 0) {
        mode = existing.st_mode & 07777;
    }
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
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
    if (::close(fd) != 0) {
        const int code = errno;
        ::unlink(temporary.c_str());
        SetError(error, SystemReason(code));
        return false;
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const int code = errno;
        ::unlink(temporary.c_str());
        SetError(error, SystemReason(code));
        return false;
    }
    SyncDirectory(path.parent_path());
    return true;
#else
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
