#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace korv {

// What the choice of the game's directories looks at in the environment.
struct DataEnvironment {
    std::optional<std::string> xdgDataHome;
    std::optional<std::string> home;
};

DataEnvironment currentDataEnvironment();

// The working directory of a run started without --dir: `current` when it holds td.dat (a
// build tree, a copied game), else the player's own data directory, which need not exist
// yet. A FatalError when neither $XDG_DATA_HOME nor $HOME names a place.
std::filesystem::path chooseWorkingDirectory(const std::filesystem::path& current,
                                             const DataEnvironment& environment);

// What stops the game from using `directory` named by the player ("no such directory: D",
// "cannot reach D: Permission denied", ...), or nothing. A directory that is there but
// cannot be reached says so, not that it is missing.
std::optional<std::string> unusableDirectory(const std::filesystem::path& directory);

// Makes the player's data directory on first start.
void createWorkingDirectory(const std::filesystem::path& directory);

// Where the program at `program` keeps its content when installed (`relativeContent` from its
// directory), whether or not it is there.
std::filesystem::path contentPlace(const std::filesystem::path& program,
                                   const std::filesystem::path& relativeContent);

// The installed content directory of the program at `program` (`relativeContent` from its
// directory); empty when there is none holding td.dat, as for the program of a build tree.
std::filesystem::path findContentDirectory(const std::filesystem::path& program,
                                           const std::filesystem::path& relativeContent);

}  // namespace korv
