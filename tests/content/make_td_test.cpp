// The td.dat build tool refuses a td.txt the game would misprint, naming the fault, and then
// leaves no td.dat behind.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/text_block_rooms.h"

namespace korv::test {
namespace {

namespace fs = std::filesystem;

// The tools are built beside the game's program, in the build tree's tools/ folder.
fs::path makeTdProgram() {
    // Only the path is formed here; whether the program exists is asserted by the test of the
    // valid source.
    return fs::path(KORVALIDY_BINARY).parent_path() / "tools" / "make_td";
}

// A td.txt that builds: every block with one line, the HQ text filling its 14 rows, a line of
// the full 77 columns, comments and blank lines between the blocks.
std::string validSource() {
    std::string text = "# a comment\n\n";
    for (const TextBlockRoom& room : kTextBlockRooms) {
        const std::string key(room.key);
        text += key + "\n";
        const int lines = key == "shtab text" ? 14 : 1;
        // The tests cut and replace these lines by their exact text, so a change of wording here
        // must be made in their replaced() calls too.
        for (int i = 0; i < lines; ++i) text += "Строка " + key + "\n";
        text += "end " + key + "\n\n";
    }
    return text;
}

// Only the first match is replaced, so `from` has to be specific enough not to occur earlier in
// the text. When it is not found the test is marked failed and the text comes back unchanged,
// since replace() at npos would throw.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

class MakeTdTest : public ::testing::Test {
  protected:
    // The test's name and the process id keep tests that run at the same time in separate folders.
    // Anything left there under the same name is deleted first, so each test starts empty.
    MakeTdTest() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::temp_directory_path() /
               ("korv_make_td_" + std::string(info->name()) + "_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    ~MakeTdTest() override {
        // The overload with an error code does not throw on a failed delete; an exception leaving
        // a destructor would end the whole test program.
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    // Runs the tool on `source`; its exit status, with what it printed in `messages_`.
    int build(const std::string& source) {
        // The stream is a temporary, destroyed at the end of this statement, so the text is
        // flushed and the file closed before the tool opens it.
        std::ofstream(dir_ / "td.txt", std::ios::binary) << source;
        const std::string command =
            "'" + makeTdProgram().string() + "' '" + (dir_ / "td.txt").string() + "' '" +
            (dir_ / "td.dat").string() + "' 2> '" + (dir_ / "messages").string() + "'";
        // This is the raw status of the shell, not the plain exit code (on Linux an exit code of 1
        // arrives as 256), so callers compare it with 0 only.
        const int status = std::system(command.c_str());
        std::ifstream in(dir_ / "messages");
        messages_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return status;
    }
    std::string built() const {
        std::ifstream in(dir_ / "td.dat", std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    fs::path dir_;
    std::string messages_;
};

TEST_F(MakeTdTest, ValidSourceBecomesCp866WithCrLfAndWithoutComments) {
    ASSERT_TRUE(fs::exists(makeTdProgram())) << makeTdProgram();
    // 77 characters is the widest line accepted; the refusal cases below try 78.
    const std::string wide = "win\n" + std::string(77, 'w') + "\nend win\n";
    ASSERT_EQ(build(replaced(validSource(), "win\nСтрока win\nend win\n", wide)), 0) << messages_;
    const std::string out = built();
    // Relies on "intro text1" being the first entry of kTextBlockRooms, because validSource()
    // writes the blocks in table order.
    EXPECT_TRUE(out.starts_with("intro text1\r\n\x91\xe2\xe0\xae\xaa\xa0 intro text1\r\n"))
        << "the first block, its line in CP866, no comment before it";
    EXPECT_NE(out.find("win\r\n" + std::string(77, 'w') + "\r\nend win\r\n"), std::string::npos);
    EXPECT_EQ(out.find("#"), std::string::npos);
    EXPECT_EQ(out.find("\r\n\r\n"), std::string::npos) << "blank lines between blocks dropped";
}

TEST_F(MakeTdTest, RefusesWhatTheGameWouldMisprintAndNamesIt) {
    struct Case {
        std::string what;
        std::string source;
        std::string named;  // part of the message
    };
    const std::string valid = validSource();
    // Each case spoils the valid source in one place. The HQ text has 14 lines on rows 2-15, and
    // turning one into three makes 16, which would reach row 17; four header lines from row 2
    // would reach row 5. The byte D0 opens a two-byte UTF-8 character, which a blank cannot
    // complete.
    const std::vector<Case> cases = {
        {"missing block", replaced(valid, "win\nСтрока win\nend win\n", ""),
         "block \"win\" is missing"},
        {"doubled block", valid + "win\nagain\nend win\n", "block \"win\" again"},
        {"78 columns", replaced(valid, "Строка win", std::string(78, 'w')), "78 characters"},
        {"HQ text on row 16", replaced(valid, "Строка shtab text\n", "Строка shtab text\nx\nx\n"),
         "rows 2-15"},
        {"header on row 5", replaced(valid, "Строка magaz text2\n", "1\n2\n3\n4\n"), "rows 2-4"},
        {"no code page 866 form", replaced(valid, "Строка win", "Строка — win"), "U+2014"},
        {"malformed UTF-8", replaced(valid, "Строка win", "\xD0 win"), "not UTF-8"},
        {"tab", replaced(valid, "Строка win", "\twin"), "control character"},
        {"end line missing", replaced(valid, "end tobattle1\n", ""),
         "no end line \"end tobattle1\" before the key line of \"tobattle2\""},
        {"end line missing at the end", valid + "win\nx\n", "before the end of the file"},
        {"unknown key", replaced(valid, "triumf\n", "triumph\n"), "\"triumph\""},
    };
    for (const Case& c : cases) {
        // Planted before each run, so that its absence afterwards shows the tool deleted it and
        // did not merely stop before writing.
        std::ofstream(dir_ / "td.dat") << "left from an earlier build";
        EXPECT_NE(build(c.source), 0) << c.what;
        EXPECT_NE(messages_.find(c.named), std::string::npos) << c.what << ":\n" << messages_;
        EXPECT_NE(messages_.find("td.txt:"), std::string::npos) << c.what << ": names the line";
        EXPECT_FALSE(fs::exists(dir_ / "td.dat")) << c.what << ": no td.dat is left";
    }
}

}  // namespace
}  // namespace korv::test
