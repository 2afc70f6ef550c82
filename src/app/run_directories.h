// The two directories of a native program's run: the content it reads (td.dat and the
// pictures) and the working directory that holds the game's own files (settings, saved games,
// records). A page has its own, fixed.

#pragma once

#include <filesystem>

#include "app/options.h"
#include "app/replay_directory.h"

namespace korv {

// The running program's file, from which an installed game finds its content.
std::filesystem::path programPath(const char* argv0);

// The content directory installed with the program at `program`; empty when there is none,
// as for the program of a build tree.
std::filesystem::path installedContentDirectory(const std::filesystem::path& program);

// Where the game's content is read: the current directory for a replay or a peer in a
// temporary directory, when it holds the content; else the installed content. A peer whose
// game would find some content file nowhere is a FatalError that says where it looked.
std::filesystem::path contentDirectory(const Options& o, const char* argv0);

// Where the game's files are: --dir, a temporary directory of `replay`'s for a replay or a
// peer, or the player's data directory (made on first start).
std::filesystem::path workingDirectory(const Options& o, ReplayDirectory& replay);

}  // namespace korv
