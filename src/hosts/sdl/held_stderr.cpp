/*
 * Redirects file descriptor 2 into an in-memory file and later copies that back out, so writes
 * that bypass stdio are caught too.
 */
#include "hosts/sdl/held_stderr.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <exception>

namespace korv {

HeldStderr::HeldStderr() : exceptions_(std::uncaught_exceptions()) {
    std::fflush(stderr);
    held_ = memfd_create("korvalidy-stderr", MFD_CLOEXEC);
    if (held_ < 0) return;  // then the lines go out as they come
    saved_ = dup(STDERR_FILENO);
    if (saved_ < 0 || dup2(held_, STDERR_FILENO) < 0) {
        if (saved_ >= 0) close(saved_);
        close(held_);
        saved_ = held_ = -1;
    }
}

HeldStderr::~HeldStderr() {
    if (held_ < 0) return;
    // Flushed while descriptor 2 still points at the held file.
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    // An exception already in flight at construction is in both counts, so only a new one drops
    // the text.
    if (std::uncaught_exceptions() == exceptions_ && lseek(held_, 0, SEEK_SET) == 0) {
        char buffer[4096];
        for (ssize_t n; (n = read(held_, buffer, sizeof buffer)) > 0;)
            if (write(STDERR_FILENO, buffer, static_cast<std::size_t>(n)) != n) break;
    }
    close(held_);
}

}  // namespace korv
