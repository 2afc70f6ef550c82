#include "app/replay_directory_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "platform/temporary_files.h"

namespace korv {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view kPrefix = "korvalidy-replay-";
constexpr std::string_view kLockFile = ".korvalidy-lock";
constexpr std::string_view kKeepMark = ".korvalidy-keep";
// mkdtemp replaces the pattern's last six characters.
constexpr std::size_t kUniqueLength = 6;

bool isAlphanumeric(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool presentNoFollow(const fs::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// Removes `dir` when it is ours, not kept, and its lock file is there and free. The lock is
// kept while the directory goes, so a second game clearing at the same moment leaves it be.
void removeIfStale(const fs::path& dir) {
    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return;
    if (presentNoFollow(dir / kKeepMark)) return;
    const fs::path lock = dir / kLockFile;
    const int fd = ::open(lock.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    struct stat file {};
    if (::fstat(fd, &file) == 0 && S_ISREG(file.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
    ::close(fd);
}

}  // namespace

bool isReplayDirectoryName(std::string_view name) {
    if (name.size() != kPrefix.size() + kUniqueLength || name.substr(0, kPrefix.size()) != kPrefix)
        return false;
    for (char c : name.substr(kPrefix.size()))
        if (!isAlphanumeric(c)) return false;
    return true;
}

std::string replayDirectoryPattern(const fs::path& parent) {
    return (parent / (std::string(kPrefix) + std::string(kUniqueLength, 'X'))).string();
}

int lockReplayDirectory(const fs::path& dir) {
    const fs::path lock = dir / kLockFile;
    fs::path temporary;
    const int fd = createLockedTemporary(lock, temporary);
    if (fd < 0) return -1;
    if (::rename(temporary.c_str(), lock.c_str()) != 0) {
        ::unlink(temporary.c_str());
        ::close(fd);
        return -1;
    }
    return fd;
}

bool markReplayDirectoryKept(const fs::path& dir) {
    const fs::path mark = dir / kKeepMark;
    const int fd = ::open(mark.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    return ::close(fd) == 0;
}

void removeStaleReplayDirectories(const fs::path& parent) {
    std::error_code ec;
    for (fs::directory_iterator it(parent, ec), end; !ec && it != end; it.increment(ec))
        if (isReplayDirectoryName(it->path().filename().string())) removeIfStale(it->path());
}

}  // namespace korv
