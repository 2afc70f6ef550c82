#pragma once

// Runs the built program headless, as a player's script would, in a scratch directory of its
// own that holds a copy of the game's content files:
//
//     GameDir dir;                       // fresh directory with td.dat and the pictures
//     dir.write("setup.ini", ...);       // optional: files the run should find
//     GameRun run = dir.run("wait 13\nkey Enter\nwait 2\n");
//     EXPECT_EQ(run.status, 0);
//     EXPECT_NE(run.lastText.find("..."), std::string::npos);   // the screen at the end

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/scratch_directory.h"

namespace korv::test {

struct GameRun {
    int status = -1;       // the program's exit status
    std::string out;       // what it printed on stdout
    std::string err;       // and on stderr (UTF-8)
    std::string lastText;  // --last-text: the 30 text rows at the end, UTF-8
};

inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::string shellQuoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

class GameDir {
  public:
    GameDir() : dir_(makeScratchDirectory("korv_app")) { copyGameContent(dir_); }
    ~GameDir() {
        std::error_code ignored;
        if (!::testing::Test::HasFailure()) std::filesystem::remove_all(dir_, ignored);
    }
    GameDir(const GameDir&) = delete;
    GameDir& operator=(const GameDir&) = delete;

    const std::filesystem::path& path() const { return dir_; }
    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
    }
    std::string read(const std::string& name) const { return readFile(dir_ / name); }
    bool exists(const std::string& name) const { return std::filesystem::exists(dir_ / name); }

    // Runs `korvalidy --headless --script script.txt --last-text last.txt ARGS...` in this
    // directory. An empty script is still given: the run then ends at the game's first poll.
    GameRun run(const std::string& script, const std::vector<std::string>& args = {}) const {
        write("script.txt", script);
        std::vector<std::string> all = {"--headless", "--script", "script.txt", "--last-text",
                                        "last.txt"};
        all.insert(all.end(), args.begin(), args.end());
        return runProgram(all);
    }

    // Runs the program with exactly these arguments in this directory; `environment` is put
    // in front of the command (for example "env -u DISPLAY").
    GameRun runProgram(const std::vector<std::string>& args,
                       const std::string& environment = "") const {
        std::error_code ignored;
        std::filesystem::remove(dir_ / "last.txt", ignored);
        std::string command = "cd " + shellQuoted(dir_.string()) + " && " + environment + " " +
                              shellQuoted(KORVALIDY_BINARY);
        for (const auto& a : args) command += " " + shellQuoted(a);
        command += " >stdout.txt 2>stderr.txt </dev/null";
        const int raw = std::system(command.c_str());
        GameRun run;
        run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        run.out = read("stdout.txt");
        run.err = read("stderr.txt");
        run.lastText = read("last.txt");
        return run;
    }

  private:
    std::filesystem::path dir_;
};

}  // namespace korv::test
