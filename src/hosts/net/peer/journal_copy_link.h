#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "hosts/net/protocol/link_to_host.h"

namespace korv {

// A peer's link to the host that also keeps the host's journal as it arrives, for a page to
// offer as its journal: what a peer plays is the host's journal, so a copy of it replays the
// session as the peer saw it (and the host's own recording, byte for byte). Written in whole
// lines, straight to the file, so that the copy read at any moment ends at a line's end; made
// at the first line, so that a peer the host never let in leaves no journal.
class JournalCopyLink final : public LinkToHost {
  public:
    // A page keeps its files in memory: a host that sent without end would fill it. Hours of
    // the busiest session (some 1.7 KB a second), days of one that is mostly battles.
    static constexpr std::size_t kMostKept = std::size_t{64} << 20;

    // `say` hears, once, that the copy stopped at kMostKept.
    JournalCopyLink(std::unique_ptr<LinkToHost> link, std::filesystem::path file,
                    std::function<void(const std::string&)> say);
    ~JournalCopyLink() override;
    JournalCopyLink(const JournalCopyLink&) = delete;
    JournalCopyLink& operator=(const JournalCopyLink&) = delete;

    Event take(std::chrono::milliseconds wait, std::string& message) override;
    void send(std::string_view message) override { link_->send(message); }
    void flush() override { link_->flush(); }
    std::chrono::steady_clock::time_point arrival() const override { return link_->arrival(); }
    void leave(const Departure& why) override { link_->leave(why); }
    std::optional<std::chrono::steady_clock::time_point> answered() const override {
        return link_->answered();
    }
    // Mend: a page peer's line says the path a lobby found (direct, relayed), which the copy
    // of the journal hid (test: JournalCopy.PassesThePathOn).
    std::string_view path() const override { return link_->path(); }

  private:
    void keep(std::string_view text);
    void write(std::string_view lines);
    // Keeps nothing more, saying why once.
    void stop(const std::string& why);
    static std::string tooLong();
    std::string cannotWrite(int error) const;

    std::unique_ptr<LinkToHost> link_;
    std::filesystem::path path_;
    std::function<void(const std::string&)> say_;
    int fd_ = -1;
    std::string partLine_;  // the start of a line whose end has not come yet
    std::size_t kept_ = 0;
    bool stopped_ = false;
};

}  // namespace korv
