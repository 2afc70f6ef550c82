#include "platform/temporary_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

namespace korv {
namespace {

constexpr std::string_view kMarker = ".tmp";

// Whether the open file `fd` is still the one called `path`: a file deleted (and perhaps made
// anew) under that name since it was opened is not.
bool stillNamed(int fd, const std::filesystem::path& path) {
    struct stat open {};
    struct stat named {};
    return ::fstat(fd, &open) == 0 && ::stat(path.c_str(), &named) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

bool allDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// Deletes `path` when no running game holds its lock. The lock is kept until the name is
// gone, so a writer that meets the file at that moment waits and then sees it deleted.
void removeIfStale(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        stillNamed(fd, path))
        ::unlink(path.c_str());
    ::close(fd);
}

}  // namespace

int createLockedTemporary(const std::filesystem::path& target, std::filesystem::path& temporary) {
    const std::string stem =
        "." + target.filename().string() + std::string(kMarker) + std::to_string(::getpid()) + "-";
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = target.parent_path() / (stem + std::to_string(attempt));
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) return -1;
        // Another game's clean-up may take the new file before this lock does and delete it.
        // A file system without locks fails the clean-up's lock as well, which then leaves
        // the file alone, so the write goes on unlocked.
        while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
        }
        if (stillNamed(fd, temporary)) return fd;
        ::close(fd);
    }
    errno = EEXIST;
    return -1;
}

bool isTemporaryName(std::string_view name) {
    // "." NAME ".tmp" PID "-" N, with a NAME of at least one character.
    const std::size_t marker = name.rfind(kMarker);
    if (name.size() < 2 || name[0] != '.' || marker == std::string_view::npos || marker < 2)
        return false;
    const std::string_view tail = name.substr(marker + kMarker.size());
    const std::size_t dash = tail.find('-');
    return dash != std::string_view::npos && allDigits(tail.substr(0, dash)) &&
           allDigits(tail.substr(dash + 1));
}

void removeStaleTemporaries(const std::filesystem::path& directory) {
    std::error_code ec;
    for (std::filesystem::directory_iterator it(directory, ec), end; !ec && it != end;
         it.increment(ec))
        if (isTemporaryName(it->path().filename().string())) removeIfStale(it->path());
}

}  // namespace korv
