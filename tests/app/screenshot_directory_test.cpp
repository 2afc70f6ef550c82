// Where F12's screenshots go: beside the game's files for a game run from its build tree or
// a copy, with the player's pictures for an installed one, the pictures directory found as
// the desktop's own tools find it.

#include "app/screenshot_directory.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/scratch_directory.h"

namespace korv::test {
namespace {

namespace fs = std::filesystem;

TEST(ScreenshotDirectoryChoice, FollowsTheInstallThenThePicturesDirectory) {
    const fs::path home = makeScratchDirectory("korv_shots_home");
    const fs::path config = home / "elsewhere";
    const fs::path work = "/games/work";
    const std::string H = home.string();
    struct Case {
        const char* what;
        bool installed;
        std::optional<std::string> xdgPicturesDir;
        std::optional<std::string> xdgConfigHome;
        std::optional<std::string> home;
        const char* userDirs;        // the text of ~/.config/user-dirs.dirs; null: no such file
        const char* configUserDirs;  // that of $XDG_CONFIG_HOME/user-dirs.dirs
        fs::path expected;
    };
    const std::vector<Case> cases = {
        {"a build tree", false, "/pics", std::nullopt, H, nullptr, nullptr, work},
        {"the environment first", true, "/pics", std::nullopt, H,
         "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", nullptr, "/pics/korvalidy"},
        {"user-dirs.dirs with $HOME", true, std::nullopt, std::nullopt, H,
         "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
         "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
         nullptr, home / "Bilder" / "korvalidy"},
        {"user-dirs.dirs with an absolute path", true, std::nullopt, std::nullopt, H,
         "XDG_PICTURES_DIR=\"/srv/photos\"\n", nullptr, "/srv/photos/korvalidy"},
        {"user-dirs.dirs: the last line counts", true, std::nullopt, std::nullopt, H,
         "XDG_PICTURES_DIR=\"$HOME/A\"\nXDG_PICTURES_DIR=\"$HOME/B\"\n", nullptr,
         home / "B" / "korvalidy"},
        {"user-dirs.dirs: escaped quote", true, std::nullopt, std::nullopt, H,
         "XDG_PICTURES_DIR=\"$HOME/say \\\"cheese\\\"\"\n", nullptr,
         home / "say \"cheese\"" / "korvalidy"},
        {"user-dirs.dirs: a commented line and a relative path do not count", true, std::nullopt,
         std::nullopt, H, "#XDG_PICTURES_DIR=\"/old\"\nXDG_PICTURES_DIR=\"Pics\"\n", nullptr,
         home / "Pictures" / "korvalidy"},
        {"user-dirs.dirs: $HOMEX is no $HOME", true, std::nullopt, std::nullopt, H,
         "XDG_PICTURES_DIR=\"$HOMEX/p\"\n", nullptr, home / "Pictures" / "korvalidy"},
        {"user-dirs.dirs: unclosed quotes", true, std::nullopt, std::nullopt, H,
         "XDG_PICTURES_DIR=\"$HOME/p\n", nullptr, home / "Pictures" / "korvalidy"},
        {"XDG_CONFIG_HOME holds user-dirs.dirs", true, std::nullopt, config.string(), H,
         "XDG_PICTURES_DIR=\"$HOME/Home\"\n", "XDG_PICTURES_DIR=\"$HOME/Config\"\n",
         home / "Config" / "korvalidy"},
        {"no user-dirs.dirs", true, std::nullopt, std::nullopt, H, nullptr, nullptr,
         home / "Pictures" / "korvalidy"},
        {"a relative XDG_PICTURES_DIR is ignored", true, "pics", std::nullopt, H, nullptr, nullptr,
         home / "Pictures" / "korvalidy"},
        {"an empty XDG_PICTURES_DIR is ignored", true, "", std::nullopt, H, nullptr, nullptr,
         home / "Pictures" / "korvalidy"},
        {"no home at all", true, std::nullopt, std::nullopt, std::nullopt, nullptr, nullptr, work},
        {"no home, but the variable", true, "/pics", std::nullopt, std::nullopt, nullptr, nullptr,
         "/pics/korvalidy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(home / ".config");
        fs::remove_all(config);
        fs::create_directories(home / ".config");
        fs::create_directories(config);
        if (c.userDirs) std::ofstream(home / ".config" / "user-dirs.dirs") << c.userDirs;
        if (c.configUserDirs) std::ofstream(config / "user-dirs.dirs") << c.configUserDirs;
        EXPECT_EQ(chooseScreenshotDirectory(c.installed, work,
                                            {c.xdgPicturesDir, c.xdgConfigHome, c.home}),
                  c.expected);
    }
    fs::remove_all(home);
}

}  // namespace
}  // namespace korv::test
