// The temporary working directory of a replay or a peer of an online session.

#pragma once

#include <filesystem>

namespace korv {

// A replay sets the changeable files to the journal's; without --dir it does so in a new
// directory of its own, never in the player's, whose settings and saved games it would lose.
// A peer plays the host's journal the same way. The directory goes when the run ends, unless
// --keep-dir keeps it for a look.
class ReplayDirectory {
  public:
    ReplayDirectory() = default;
    ~ReplayDirectory();
    ReplayDirectory(const ReplayDirectory&) = delete;
    ReplayDirectory& operator=(const ReplayDirectory&) = delete;

    // Makes the directory (a FatalError when it cannot) and returns its path; kept, it is
    // named on stderr.
    std::filesystem::path make(bool keep);

  private:
    std::filesystem::path path_;
    bool keep_ = false;
};

}  // namespace korv
