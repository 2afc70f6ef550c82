// The temporary working directory of a replay or a peer of an online session.

#pragma once

#include <filesystem>

namespace korv {

// A replay sets the changeable files to the journal's; without --dir it does so in a new
// directory of its own, never in the player's, whose settings and saved games it would lose.
// A peer plays the host's journal the same way. The directory goes when the run ends, unless
// --keep-dir keeps it for a look; while the run goes on it holds the directory's lock, and
// directories that runs now gone left behind are removed before a new one is made
// (replay_directory_lock.h).
class ReplayDirectory {
  public:
    ReplayDirectory() = default;
    ~ReplayDirectory();
    ReplayDirectory(const ReplayDirectory&) = delete;
    ReplayDirectory& operator=(const ReplayDirectory&) = delete;

    // Makes the directory (a FatalError when it cannot) and returns its path; kept, it is
    // named on stderr.
    std::filesystem::path make(bool keep);
    // Whether this run made one.
    bool made() const { return !path_.empty(); }

  private:
    std::filesystem::path path_;
    bool keep_ = false;
    int lock_ = -1;
};

}  // namespace korv
