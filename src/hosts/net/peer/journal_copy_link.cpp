#include "hosts/net/peer/journal_copy_link.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <variant>

#include "hosts/net/protocol/net_messages.h"

namespace korv {

JournalCopyLink::JournalCopyLink(std::unique_ptr<LinkToHost> link, std::filesystem::path file,
                                 std::function<void(const std::string&)> say)
    : link_(std::move(link)), path_(std::move(file)), say_(std::move(say)) {}

JournalCopyLink::~JournalCopyLink() {
    if (fd_ >= 0) ::close(fd_);
}

LinkToHost::Event JournalCopyLink::take(std::chrono::milliseconds wait, std::string& message) {
    const Event event = link_->take(wait, message);
    // What the peer cannot read it refuses above; a copy of it would do no harm either way.
    if (event == Event::Message && !stopped_) {
        const DecodedMessage decoded = decodeMessage(message);
        if (decoded.message)
            if (const auto* j = std::get_if<JournalText>(&*decoded.message)) keep(j->text);
    }
    return event;
}

void JournalCopyLink::keep(std::string_view text) {
    const auto end = text.rfind('\n');
    if (end == std::string_view::npos) {
        partLine_.append(text);
    } else {
        partLine_.append(text.substr(0, end + 1));
        write(partLine_);
        partLine_.assign(text.substr(end + 1));
    }
    if (kept_ + partLine_.size() > kMostKept) stop(tooLong());
}

std::string JournalCopyLink::tooLong() {
    return "the page keeps the host's journal only up to " + std::to_string(kMostKept >> 20) +
           " MB: its journal ends there";
}

void JournalCopyLink::stop(const std::string& why) {
    if (stopped_) return;
    stopped_ = true;
    partLine_.clear();
    say_(why);
}

void JournalCopyLink::write(std::string_view lines) {
    if (stopped_) return;
    if (kept_ + lines.size() > kMostKept) return stop(tooLong());
    if (fd_ < 0) {
        std::error_code ignored;  // open() says what is wrong
        std::filesystem::create_directories(path_.parent_path(), ignored);
        fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd_ < 0) return stop(cannotWrite(errno));
    }
    for (std::size_t done = 0; done < lines.size();) {
        const ssize_t n = ::write(fd_, lines.data() + done, lines.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return stop(cannotWrite(n < 0 ? errno : ENOSPC));
        done += static_cast<std::size_t>(n);
    }
    kept_ += lines.size();
}

std::string JournalCopyLink::cannotWrite(int error) const {
    return "cannot keep the host's journal in " + path_.string() + ": " + std::strerror(error) +
           "; its journal ends here";
}

}  // namespace korv
