#pragma once

// A file-size limit on this process for as long as the object lives: a write that would make
// a file longer fails with EFBIG, as a disk that fills there would fail it with ENOSPC. The
// limit's signal is ignored meanwhile, as the program ignores it.

#include <sys/resource.h>

#include <csignal>

namespace korv::test {

class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        oldSignal_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit next = old_;
        next.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &next);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldSignal_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit old_{};
    void (*oldSignal_)(int) = SIG_DFL;
};

}  // namespace korv::test
