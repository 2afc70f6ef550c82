// The online panel's lobby setting in the player's data directory, read as hostile input: a
// damaged file gets one clear line and the default, and is never lost.

#include "app/panel_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/case_names.h"
#include "support/scratch_directory.h"

namespace korv {
namespace {

namespace fs = std::filesystem;

std::string bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void write(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

struct Case {
    const char* what;
    std::string bytes;
    std::string lobby;    // what is taken
    std::string warning;  // a part of the warning; empty: none
    friend void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }
};

class LobbySettingFile : public ::testing::TestWithParam<Case> {
  protected:
    void SetUp() override { dir_ = test::makeScratchDirectory("lobby_setting"); }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path file() const { return dir_ / kPanelSettingsName; }
    fs::path dir_;
};

TEST_P(LobbySettingFile, IsTakenOrSaidDamagedAndLeftAsItWas) {
    const Case& c = GetParam();
    write(file(), c.bytes);
    const LobbySetting setting = readLobbySetting(file());
    EXPECT_EQ(setting.lobby, c.lobby);
    if (c.warning.empty()) {
        EXPECT_EQ(setting.warning, "");
    } else {
        EXPECT_NE(setting.warning.find(c.warning), std::string::npos) << setting.warning;
        EXPECT_NE(setting.warning.find(file().string()), std::string::npos) << setting.warning;
    }
    EXPECT_EQ(bytesOf(file()), c.bytes);  // reading changes nothing
}

INSTANTIATE_TEST_SUITE_P(
    Contents, LobbySettingFile,
    ::testing::Values(
        Case{"a lobby", "lobby=lobby.example.org:31868\n", "lobby.example.org:31868", ""},
        Case{"comments, blank lines and CR LF", "# mine\r\n\r\nlobby=10.0.0.1\r\n", "10.0.0.1", ""},
        Case{"no line end", "lobby=10.0.0.1", "10.0.0.1", ""}, Case{"none set", "lobby=\n", "", ""},
        Case{"empty", "", "", ""},
        Case{"another key", "server=10.0.0.1\n", "", "line 1 is not lobby=HOST[:PORT]"},
        Case{"two lobbies", "lobby=a.example\nlobby=b.example\n", "", "line 2 names a second"},
        Case{"a port out of range", "lobby=a.example:70000\n", "", "line 1: "},
        Case{"a space in the name", "lobby=a example\n", "", "line 1: "},
        Case{"a NUL", std::string("lobby=a.example\0\n", 17), "", "not text"},
        Case{"an escape", "lobby=a.example\x1b[2J\n", "", "not text"},
        Case{"too large", "# " + std::string(kLongestPanelSettings, 'x') + "\nlobby=a\n", "",
             "larger than 4096 bytes"}),
    test::PrintedCaseName());

class LobbySettingSave : public LobbySettingFile {};

TEST_F(LobbySettingSave, WritesWhatIsReadBack) {
    const fs::path inNew = dir_ / "made" / kPanelSettingsName;
    EXPECT_EQ(saveLobbySetting(inNew, "lobby.example:31868"), std::nullopt);
    EXPECT_EQ(readLobbySetting(inNew).lobby, "lobby.example:31868");
    EXPECT_EQ(saveLobbySetting(inNew, ""), std::nullopt);
    EXPECT_EQ(readLobbySetting(inNew).lobby, "");
    EXPECT_FALSE(fs::exists(inNew.string() + ".new"));
}

TEST_F(LobbySettingSave, KeepsADamagedFileBesideTheNewOne) {
    const std::string damaged = "lobby=\x01\x02 what the player had\n";
    write(file(), damaged);
    EXPECT_EQ(saveLobbySetting(file(), "10.0.0.1"), std::nullopt);
    EXPECT_EQ(bytesOf(file().string() + ".damaged"), damaged);
    EXPECT_EQ(readLobbySetting(file()).lobby, "10.0.0.1");
}

TEST_F(LobbySettingSave, RefusesWhatIsNoAddressAndLeavesTheFile) {
    write(file(), "lobby=10.0.0.1\n");
    const auto refused = saveLobbySetting(file(), "a:b:c");
    ASSERT_TRUE(refused);
    EXPECT_EQ(bytesOf(file()), "lobby=10.0.0.1\n");
}

TEST_F(LobbySettingSave, ADirectoryInItsPlaceIsDamageAndIsKeptToo) {
    fs::create_directories(file() / "inside");
    EXPECT_NE(readLobbySetting(file()).warning.find("is not a file"), std::string::npos);
    EXPECT_EQ(saveLobbySetting(file(), "10.0.0.1"), std::nullopt);
    EXPECT_TRUE(fs::is_directory(file().string() + ".damaged/inside"));
    EXPECT_EQ(readLobbySetting(file()).lobby, "10.0.0.1");
}

}  // namespace
}  // namespace korv
