#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <algorithm>

#include "app/run_game.h"

namespace korv::test {
namespace {

TEST(Options, BadOptionsGetAMessageAndStatusTwo) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const Case cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"extra"}, "unknown option 'extra'"},
        {{"--battle", "6"}, "--battle wants a whole number from 1 to 5, not '6'"},
        {{"--battle", "x"}, "--battle wants a whole number from 1 to 5"},
        {{"--battle=0"}, "--battle wants a whole number from 1 to 5, not '0'"},
        {{"--scale", "0"}, "--scale wants a whole number from 1 to 16"},
        // The window and the page take these ranges as given: the table is their only bound.
        {{"--scale", "17"}, "--scale wants a whole number from 1 to 16, not '17'"},
        {{"--mouse-speed", "0"}, "--mouse-speed wants a whole number from 1 to 8, not '0'"},
        {{"--mouse-speed", "9"}, "--mouse-speed wants a whole number from 1 to 8, not '9'"},
        {{"--pad-speed", "0"}, "--pad-speed wants a whole number from 1 to 16, not '0'"},
        {{"--pad-speed", "17"}, "--pad-speed wants a whole number from 1 to 16, not '17'"},
        {{"--headless", "--clock", "-1"}, "--clock wants seconds after midnight"},
        {{"--headless", "--clock", "86400"}, "--clock wants seconds after midnight"},
        {{"--headless", "--clock", "noon"}, "--clock wants seconds after midnight"},
        {{"--clock", "100"}, "add --headless"},
        {{"--dir", "/nonexistent/korvalidy"}, "--dir: no such directory"},
        {{"--dir", "/dev/null"}, "--dir: not a directory: /dev/null"},
        {{"--headless", "--script"}, "--script needs a value"},
        {{"--headless=yes"}, "--headless takes no value"},
        {{"--web-port", "31867"}, "--web-port and --web-origins belong to a session's --host"},
        {{"--host", "0", "--web-port", "65536"}, "--web-port wants a whole number from 0 to"},
        {{"--host", "0", "--web-origins", "http://a.example"}, "add it"},
        {{"--host", "0", "--web-port", "0", "--web-origins", "http://a.example,a.example"},
         "not 'a.example'"},
        {{"--host", "0", "--web-port", "0", "--web-origins", "http://a.example/page"},
         "not 'http://a.example/page'"},
        {{"--join", "127.0.0.1", "--no-port-mapping"},
         "--no-port-mapping belongs to a session's --host"},
        {{"--watch", "127.0.0.1", "--no-prediction"},
         "--no-prediction belongs to a player's --join"},
        // The panel is the window's: a headless run has nowhere to draw it.
        {{"--headless", "--online"}, "--online opens the window's online panel"},
    };
    for (const Case& c : cases) {
        GameDir dir;
        const GameRun run = dir.runProgram(c.args);
        EXPECT_EQ(run.status, 2) << c.args[0];
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.args[0] << ": " << run.err;
        EXPECT_NE(run.err.find("--help"), std::string::npos) << run.err;
    }
}

// A directory that is there but out of the player's reach is not called missing. Root reaches
// everything, so as root the program runs as nobody.
TEST(Options, ADirectoryOutOfReachSaysSo) {
    GameDir dir;
    const std::filesystem::path locked = dir.path() / "locked";
    std::filesystem::create_directories(locked / "inner");
    std::string as;
    if (::geteuid() == 0) {
        // The prefix lands after the shell's cd and the shell opens the redirections itself, so
        // only the program loses root; the output files are still created as root.
        if (std::system("command -v setpriv >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "running as root without setpriv to run as another user";
        as = "setpriv --reuid=65534 --regid=65534 --clear-groups";
    }
    struct Case {
        const char* dir;
        std::filesystem::perms lockedPerms;
        const char* message;
    };
    const Case cases[] = {
        {"locked/inner", std::filesystem::perms::owner_all, "--dir: cannot reach locked/inner: "},
        {"locked", std::filesystem::perms::none, "--dir: cannot enter locked: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dir);
        // As root, owner_all keeps the directory to root: the program, as user 65534, cannot pass
        // through it to inner. A player who owns the directory would get in with those bits, so
        // without root both cases take every permission away.
        std::filesystem::permissions(
            locked, ::geteuid() == 0 ? c.lockedPerms : std::filesystem::perms::none);
        const GameRun run = dir.runProgram({"--dir", c.dir}, as);
        // Restored before the checks, since the next case needs it and GameDir's destructor must
        // enter the directory to delete it; that deletion ignores errors, so a leftover would go
        // unnoticed.
        std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
        EXPECT_EQ(run.status, 2) << run.err;
        EXPECT_NE(run.err.find(std::string(c.message) + std::strerror(EACCES)), std::string::npos)
            << run.err;
    }
}

TEST(Options, HelpAndVersionPrintAndExit) {
    GameDir dir;
    const GameRun help = dir.runProgram({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.starts_with("Usage: korvalidy")) << help.out;
    EXPECT_NE(help.out.find("--last-shot FILE"), std::string::npos);
    const GameRun version = dir.runProgram({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "korvalidy 1.11\n");
    // Covers both runs above, which share the directory: neither got as far as making its
    // settings.
    EXPECT_FALSE(dir.exists("setup.ini"));
}

TEST(Options, DirChoosesWhereTheGameKeepsItsFiles) {
    GameDir game, elsewhere;
    elsewhere.write("script.txt", "wait 3\n");
    // The script's relative name is looked up where the program starts, while setup.ini must
    // appear in the --dir directory.
    const GameRun run = elsewhere.runProgram(
        {"--headless", "--script", "script.txt", "--dir", game.path().string()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(game.exists("setup.ini"));
}

TEST(Options, BattleGoesFromStartUpStraightIntoThatBattle) {
    GameDir dir;
    const GameRun run = dir.run("wait 15\n", {"--battle", "3"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.lastText.find("Враг:"), std::string::npos) << run.lastText;
    // The menu's exit entry must be gone, so the battle's text is not merely accompanied by the
    // title menu.
    EXPECT_EQ(run.lastText.find("В ы х о д"), std::string::npos) << run.lastText;
}

TEST(Options, WithoutADisplayTheWindowPointsToHeadless) {
    GameDir dir;
    // SDL is held to x11 with no DISPLAY set, so the window fails even on a desktop machine.
    const GameRun run = dir.runProgram({}, "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("korvalidy: cannot open a window"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("--headless"), std::string::npos) << run.err;
    EXPECT_FALSE(dir.exists("setup.ini"));
}

// However SDL finds no display, the player reads one line, the program's own, and not the
// lines of the libraries SDL tried on the way (Wayland's complaint about XDG_RUNTIME_DIR).
TEST(Options, WithoutADisplayStandardErrorHoldsOnlyTheProgramsOwnLine) {
    // In turn: nothing set, a display number with no server expected behind it, Wayland alone, and
    // a list where SDL falls back from Wayland to x11.
    const char* const environments[] = {
        "env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR -u SDL_VIDEODRIVER",
        "env -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR -u SDL_VIDEODRIVER DISPLAY=:4095",
        "env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR SDL_VIDEODRIVER=wayland",
        "env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR SDL_VIDEODRIVER=wayland,x11",
    };
    GameDir dir;
    for (const char* environment : environments) {
        SCOPED_TRACE(environment);
        // A sanitizer build's leak report on what SDL's D-Bus library keeps is no line a
        // player sees.
        const GameRun run =
            dir.runProgram({}, std::string(environment) + " LSAN_OPTIONS=detect_leaks=0");
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(run.err.starts_with("korvalidy: cannot open a window: ")) << run.err;
        EXPECT_TRUE(run.err.ends_with(" run headless: korvalidy --headless --script FILE\n"))
            << run.err;
        // Together with the two checks above, one newline means the whole of stderr is a single
        // line: the required ending already contains it, so nothing can stand before or after.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
}

}  // namespace
}  // namespace korv::test
