// Which temporary directories of replays and peers a running game still uses.
//
// Each is "korvalidy-replay-XXXXXX" in the system's temporary directory and goes when its run
// ends; one that a run ended outright left behind (SIGKILL, a power cut) no running game would
// ever remove, so each new one clears those first. A running game holds an advisory lock
// (flock) on the file ".korvalidy-lock" inside its directory from the moment it is made until
// it is removed, and the lock goes with the process however it ends. The lock file only ever
// appears there locked (it is made under a temporary name and renamed), so a directory whose
// lock file nobody holds belongs to no running game. A directory without a lock file is one
// being made this moment, or one of an older game that took no lock: either way it is left
// alone, as is one marked ".korvalidy-keep" (--keep-dir) and one of another user.

#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace korv {

// Whether `name` is one that mkdtemp gives for our pattern.
bool isReplayDirectoryName(std::string_view name);

// The pattern mkdtemp fills in, in `parent`.
std::string replayDirectoryPattern(const std::filesystem::path& parent);

// Locks the new directory `dir` for this run: the lock file's descriptor, to keep open until
// the directory is gone; -1 when it cannot be made (the directory then counts as held for
// ever, never as left behind).
int lockReplayDirectory(const std::filesystem::path& dir);

// Marks `dir` as kept: no later start removes it. False when the mark cannot be written.
bool markReplayDirectoryKept(const std::filesystem::path& dir);

// Removes the directories of our pattern in `parent` that no running game holds. Anything it
// cannot look at or remove is left as it is.
void removeStaleReplayDirectories(const std::filesystem::path& parent);

}  // namespace korv
