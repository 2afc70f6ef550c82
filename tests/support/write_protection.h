#pragma once

// A file or directory write-protected for as long as the object lives: by its permission
// bits, and for root (whom those do not stop) by the immutable flag where the file system has
// one. `works` tells whether a write is really refused here.

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <filesystem>

namespace korv::test {

class WriteProtection {
  public:
    explicit WriteProtection(std::filesystem::path path) : path_(std::move(path)) {
        namespace fs = std::filesystem;
        fs::permissions(path_,
                        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
        if (::geteuid() == 0) setImmutable(true);
        works = ::access(path_.c_str(), W_OK) != 0 || immutable();
    }
    ~WriteProtection() {
        setImmutable(false);
        std::filesystem::permissions(path_, std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::add);
    }
    WriteProtection(const WriteProtection&) = delete;
    WriteProtection& operator=(const WriteProtection&) = delete;

    bool works = false;

  private:
    int flags(int fd) const {
        int f = 0;
        return ::ioctl(fd, FS_IOC_GETFLAGS, &f) == 0 ? f : 0;
    }
    bool immutable() const {
        const int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK);
        const bool on = fd >= 0 && (flags(fd) & FS_IMMUTABLE_FL);
        if (fd >= 0) ::close(fd);
        return on;
    }
    void setImmutable(bool on) const {
        const int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK);
        if (fd < 0) return;
        int f = flags(fd);
        f = on ? f | FS_IMMUTABLE_FL : f & ~FS_IMMUTABLE_FL;
        ::ioctl(fd, FS_IOC_SETFLAGS, &f);
        ::close(fd);
    }

    std::filesystem::path path_;
};

}  // namespace korv::test
