#include "app/replay_directory.h"

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

#include "app/error_print.h"
#include "app/replay_directory_lock.h"
#include "platform/fatal_error.h"

namespace korv {
namespace fs = std::filesystem;

ReplayDirectory::~ReplayDirectory() {
    std::error_code ignored;
    // Still locked while it goes: no other game's clearing takes part in it.
    if (!path_.empty() && !keep_) fs::remove_all(path_, ignored);
    if (lock_ >= 0) ::close(lock_);
}

fs::path ReplayDirectory::make(bool keep) {
    const fs::path parent = fs::temp_directory_path();
    // Mend: the directories that runs now gone left behind (killed outright) go at the next
    // start of a replay or a peer; one a running game holds, or the player kept, stays
    // (test: ReplayDirectory.AStartRemovesOnlyWhatNoRunningGameHolds).
    removeStaleReplayDirectories(parent);
    std::string pattern = replayDirectoryPattern(parent);
    if (!::mkdtemp(pattern.data()))
        throw FatalError("replay: cannot make a temporary directory: " +
                         std::string(std::strerror(errno)));
    path_ = pattern;
    keep_ = keep;
    // A kept directory is marked before it is locked, so that no later start takes it for one
    // left behind; unmarked, it stays without a lock, which no start removes either.
    if (!keep || markReplayDirectoryKept(path_)) lock_ = lockReplayDirectory(path_);
    if (keep) printError("replay: the game's files are kept in " + pattern);
    return pattern;
}

}  // namespace korv
