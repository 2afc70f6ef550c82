// The whole program on files that cannot be written as it wants: under a file-size limit, on
// a read-only mount, after a game that was killed during a save.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/run_game.h"
#include "platform/cp866.h"
#include "support/scratch_directory.h"

namespace korv::test {
namespace {

bool haveCommand(const std::string& name) {
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// The menu stands after the banner, its pause and the loading screen.
constexpr const char* kToTheMenu = "wait 15\n";
// From the menu through the six intro pages into the HQ, then "0" and slot 3.
constexpr const char* kSaveIntoSlot3 =
    "key Enter\nwait 1\nkey Enter\nwait 1\nkey Enter\nwait 1\nkey Enter\nwait 1\n"
    "key Enter\nwait 1\nkey Enter\nwait 1\nkey Enter\nwait 2\ntype 0\nwait 0.5\ntype 3\nwait 1\n";

const std::string kSetupIni = std::string("Максимальное кол-во звезд:  750\r\nЗадержка:  1\r\n"_cp);

const std::string kRecords = "Morvelant:  1212\r\nBrum:       1202\r\n";

// A file-size limit stops the first write past it with an error the game reports, naming the
// file, instead of the signal that would end the program without a word.
TEST(FileFaults, AFileSizeLimitIsAWriteErrorWithItsMessage) {
    if (!haveCommand("prlimit")) GTEST_SKIP() << "no prlimit here";
    GameDir dir;
    dir.write("script.txt", kToTheMenu);
    // The message goes through a pipe, which no file-size limit stops.
    const std::string command =
        "cd " + shellQuoted(dir.path().string()) +
        " && { prlimit --fsize=10: " + shellQuoted(KORVALIDY_BINARY) +
        " --headless --script script.txt 2>&1 </dev/null; echo \"status $?\"; }" + " | cat >" +
        shellQuoted((dir.path() / "out.txt").string());
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string out = dir.read("out.txt");
    EXPECT_NE(out.find("status 1\n"), std::string::npos) << "ended by a signal? " << out;
    EXPECT_NE(out.find("file \"setup.ini\": append: " + std::string(std::strerror(EFBIG))),
              std::string::npos)
        << out;
    EXPECT_EQ(dir.read("setup.ini"), "") << "no half of the default lines";
}

// Start-up deletes what a game killed during a save left behind, and only that.
TEST(FileFaults, StartUpRemovesTheTemporaryFilesOfKilledGames) {
    GameDir dir;
    const std::string slot(228, 'x');
    dir.write("3", slot);
    dir.write("setup.ini", kSetupIni);
    dir.write(".3.tmp4242-0", "half a slot");
    dir.write(".setup.ini.tmp17-1", "half");
    dir.write(".notes", "the player's");
    const GameRun run = dir.run(kToTheMenu);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_FALSE(dir.exists(".3.tmp4242-0"));
    EXPECT_FALSE(dir.exists(".setup.ini.tmp17-1"));
    EXPECT_EQ(dir.read(".notes"), "the player's");
    EXPECT_EQ(dir.read("3"), slot);
    EXPECT_EQ(dir.read("setup.ini"), kSetupIni);
}

// The game directory mounted read-only (in a mount namespace of the test's own, so nothing
// outside it sees the mount): the game starts with its complete setup.ini, shows the records,
// plays, and a save fails with its message on the HQ while the game goes on. What the run
// writes of its own (the texts, its output) goes to a directory beside it.
TEST(FileFaults, AReadOnlyGameDirectoryPlaysAndOnlyASaveFails) {
    if (!haveCommand("unshare") || !haveCommand("mount")) GTEST_SKIP() << "no unshare here";
    if (std::system("unshare -m true >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "unshare -m is refused here: no mount namespace for a read-only mount";
    GameDir dir;
    const std::filesystem::path out = makeScratchDirectory("korv_app_out");
    dir.write("setup.ini", kSetupIni);
    dir.write("topscore.rec", kRecords);
    dir.write(".3.tmp4242-0", "left by a killed game: cannot be deleted here");
    dir.write("script.txt", std::string(kToTheMenu) + "key Down 3\nkey Enter\nwait 1\ntext " +
                                (out / "records.txt").string() + "\nkey Enter\nwait 1\n" +
                                kSaveIntoSlot3);
    const std::string d = shellQuoted(dir.path().string());
    const std::string o = out.string();
    const std::string command =
        "unshare -m sh -c " +
        shellQuoted("mount --make-rprivate / && mount --bind " + d + " " + d +
                    " && mount -o remount,bind,ro " + d + " && exec " +
                    shellQuoted(KORVALIDY_BINARY) + " --headless --script " + d +
                    "/script.txt --dir " + d + " --last-text " + shellQuoted(o + "/last.txt")) +
        " >" + shellQuoted(o + "/stdout.txt") + " 2>" + shellQuoted(o + "/stderr.txt") +
        " </dev/null";
    const int raw = std::system(command.c_str());
    const std::string err = readFile(out / "stderr.txt");
    const std::string last = readFile(out / "last.txt");
    const std::string records = readFile(out / "records.txt");
    std::filesystem::remove_all(out);
    ASSERT_TRUE(WIFEXITED(raw)) << err;
    EXPECT_EQ(WEXITSTATUS(raw), 0) << err;
    EXPECT_EQ(err, "");
    EXPECT_NE(records.find("Brum:        1202"), std::string::npos) << records;
    EXPECT_NE(last.find("Ошибка записи: игра не сохранена"), std::string::npos) << last;
    EXPECT_NE(last.find("0 - Сохраниться"), std::string::npos) << last;
    EXPECT_EQ(dir.read("setup.ini"), kSetupIni);
    EXPECT_EQ(dir.read("topscore.rec"), kRecords);
    EXPECT_FALSE(dir.exists("3"));
    EXPECT_TRUE(dir.exists(".3.tmp4242-0"));
}

}  // namespace
}  // namespace korv::test
