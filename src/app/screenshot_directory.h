#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace korv {

// What the choice of the screenshot directory looks at in the environment.
struct PicturesEnvironment {
    std::optional<std::string> xdgPicturesDir;
    std::optional<std::string> xdgConfigHome;  // where user-dirs.dirs lives, else ~/.config
    std::optional<std::string> home;
};

PicturesEnvironment currentPicturesEnvironment();

// Where F12 puts its screenshots. An installed game (its content beside its bin/) puts them
// with the player's pictures: $XDG_PICTURES_DIR/korvalidy, the variable read from the
// environment, else from user-dirs.dirs, else ~/Pictures/korvalidy. A game run from its build
// tree or a copy keeps them in `workingDirectory`, beside its files, as does one that finds
// no home at all.
std::filesystem::path chooseScreenshotDirectory(bool installed,
                                                const std::filesystem::path& workingDirectory,
                                                const PicturesEnvironment& environment);

// The XDG_PICTURES_DIR of a user-dirs.dirs file's text, "$HOME" standing for `home`; nothing
// when the text has no usable line.
std::optional<std::filesystem::path> picturesDirInUserDirs(const std::string& text,
                                                           const std::string& home);

}  // namespace korv
