// A script that cannot be read must stop the run with a message naming it: read as an empty
// script it would end the run at once with success, and a test run would pass unseen.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/run_game.h"
#include "hosts/headless/script.h"
#include "platform/fatal_error.h"
#include "support/case_names.h"
#include "support/scratch_directory.h"

namespace korv::test {
namespace {

// How a script path is made unreadable; it is named `play.txt` in the directory either way.
enum class Unreadable { Directory, NoPermission };
void PrintTo(Unreadable u, std::ostream* os) {
    *os << (u == Unreadable::Directory ? "Directory" : "NoPermission");
}

class UnreadableScript : public ::testing::TestWithParam<Unreadable> {
  protected:
    void SetUp() override {
        if (GetParam() == Unreadable::NoPermission && ::geteuid() == 0)
            GTEST_SKIP() << "root reads a file without read permission";
        if (GetParam() == Unreadable::Directory) {
            std::filesystem::create_directory(dir_.path() / "play.txt");
        } else {
            dir_.write("play.txt", "wait 1\n");
            ::chmod((dir_.path() / "play.txt").c_str(), 0200);
        }
    }
    GameDir dir_;
};

TEST_P(UnreadableScript, IsAFatalErrorNamingIt) {
    const std::filesystem::path script = dir_.path() / "play.txt";
    try {
        loadScript(script);
        FAIL() << "no error";
    } catch (const FatalError& e) {
        EXPECT_NE(std::string(e.what()).find("cannot read the script " + script.string()),
                  std::string::npos)
            << e.what();
    }
}

TEST_P(UnreadableScript, EndsTheProgramWithStatus1) {
    const GameRun run = dir_.runProgram({"--script", "play.txt"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("cannot read the script play.txt"), std::string::npos) << run.err;
}

INSTANTIATE_TEST_SUITE_P(Paths, UnreadableScript,
                         ::testing::Values(Unreadable::Directory, Unreadable::NoPermission),
                         PrintedCaseName());

}  // namespace
}  // namespace korv::test
