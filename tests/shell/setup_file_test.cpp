#include "shell/setup_file.h"

#include <sys/stat.h>

#include <functional>
#include <memory>

#include "platform/cp866.h"
#include "shell_fixture.h"
#include "support/case_names.h"
#include "support/write_protection.h"

namespace korv::test {
namespace {

using SetupFileTest = ShellTest;

const std::string kDefaultSetup =
    std::string("Максимальное кол-во звезд:  750\r\nЗадержка:  1\r\n"_cp);

TEST_F(SetupFileTest, FirstRunCreatesExactlyTheDefaultLines) {
    game_.settings.starCount = 0;
    game_.settings.slowdown = 0;
    readSetupFile(game_);
    EXPECT_EQ(readFile("setup.ini"), kDefaultSetup);
    EXPECT_EQ(game_.settings.starCount, 750);
    EXPECT_EQ(game_.settings.slowdown, 1);
}

struct SetupCase {
    const char* what;
    std::string before;  // the file as it stood; its bytes stay in front of any defaults
    std::int32_t stars;
    std::int16_t slowdown;
    friend void PrintTo(const SetupCase& c, std::ostream* os) { *os << c.what; }
};

class SetupFileCases : public ShellTest, public ::testing::WithParamInterface<SetupCase> {};

TEST_P(SetupFileCases, ReadsTheValues) {
    const SetupCase& c = GetParam();
    writeFile("setup.ini", c.before);
    readSetupFile(game_);
    EXPECT_EQ(game_.settings.starCount, c.stars);
    EXPECT_EQ(game_.settings.slowdown, c.slowdown);
    if (c.before.size() < 6) {
        EXPECT_EQ(readFile("setup.ini"), c.before + kDefaultSetup);
    } else {
        EXPECT_EQ(readFile("setup.ini"), c.before) << "a usable file is left as it is";
    }
}

INSTANTIATE_TEST_SUITE_P(
    , SetupFileCases,
    ::testing::Values(
        SetupCase{"as the settings screen writes it",
                  std::string("Максимальное кол-во звезд:  12345 \r\nЗадержка:  0 \r\n"_cp), 12345,
                  0},
        // The four bytes come first, so line 1 is "ab", line 2 the star line: both read 0.
        SetupCase{"short file keeps its bytes in front", "ab\r\n", 0, 0},
        SetupCase{"text without a number",
                  std::string("Максимальное кол-во звезд: много\r\nЗадержка: да\r\n"_cp), 0, 0},
        // The flag is read from four columns only; the count runs to the end of its line.
        SetupCase{"flag from four columns",
                  std::string("Максимальное кол-во звезд: 2.6 штук\r\nЗадержка:   1234\r\n"_cp), 3,
                  1},
        SetupCase{"lines shorter than their labels", "xxxxxx\r\nyy\r\n", 0, 0}),
    PrintedCaseName());

// setup.ini that cannot be written, or that fills the disk while its defaults go in.
struct SetupFault {
    const char* what;
    const char* before;  // nullptr: no file
    // Arranges the fault; the guard it hands back undoes it, nothing when it cannot be made.
    std::function<std::optional<std::shared_ptr<void>>(FileChannels&, const std::filesystem::path&)>
        arrange;
    const char* message;  // in the FatalError; nullptr: the file is read without one
    std::string after;    // the bytes the file holds afterwards
    friend void PrintTo(const SetupFault& c, std::ostream* os) { *os << c.what; }
};

using Guard = std::optional<std::shared_ptr<void>>;

Guard writeProtected(FileChannels&, const std::filesystem::path& file) {
    auto guard = std::make_shared<test::WriteProtection>(file);
    if (!guard->works) return std::nullopt;
    return guard;
}

Guard diskFullAfter(FileChannels& files, std::size_t bytes) {
    files.failAppendsAfter(bytes);
    return std::shared_ptr<void>();
}

class SetupFileFaults : public ShellTest, public ::testing::WithParamInterface<SetupFault> {};

TEST_P(SetupFileFaults, AreReadOrNamedAndLeaveNoHalfLines) {
    const SetupFault& c = GetParam();
    if (c.before) writeFile("setup.ini", c.before);
    const Guard guard = c.arrange(services_.files(), path("setup.ini"));
    if (!guard) GTEST_SKIP() << "no way to write-protect a file here";
    std::string message;
    try {
        readSetupFile(game_);
    } catch (const FatalError& e) {
        message = e.what();
    }
    if (c.message) {
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
    } else {
        EXPECT_EQ(message, "");
        EXPECT_EQ(game_.settings.starCount, 12345);
        EXPECT_EQ(game_.settings.slowdown, 0);
    }
    // A pipe must not be read here either: the test would wait on it for ever.
    EXPECT_EQ(
        std::filesystem::is_fifo(path("setup.ini")) ? "(a named pipe)" : readFile("setup.ini"),
        c.after);
}

const std::string kWritten =
    std::string("Максимальное кол-во звезд:  12345 \r\nЗадержка:  0 \r\n"_cp);

INSTANTIATE_TEST_SUITE_P(
    , SetupFileFaults,
    ::testing::Values(
        // A game on a write-protected copy or a read-only medium starts all the same.
        SetupFault{"complete_and_write_protected", kWritten.c_str(), writeProtected, nullptr,
                   kWritten},
        SetupFault{"short_and_write_protected", "ab", writeProtected, "\"setup.ini\"", "ab"},
        SetupFault{"missing_and_the_disk_fills", nullptr,
                   [](FileChannels& f, const auto&) { return diskFullAfter(f, 10); },
                   "\"setup.ini\": append", ""},
        SetupFault{"short_and_the_disk_fills_in_the_second_line", "ab",
                   [](FileChannels& f, const auto&) { return diskFullAfter(f, 40); },
                   "\"setup.ini\": append", "ab"},
        SetupFault{"a_named_pipe", nullptr,
                   [](FileChannels&, const std::filesystem::path& file) -> Guard {
                       if (::mkfifo(file.c_str(), 0666) != 0) return std::nullopt;
                       return std::shared_ptr<void>();
                   },
                   "\"setup.ini\": append: a named pipe, not a regular file", "(a named pipe)"}),
    PrintedCaseName());

TEST_F(SetupFileTest, FewerThanTwoLinesEndTheProgramNamingTheFile) {
    writeFile("setup.ini", "only one line\r\n");
    try {
        readSetupFile(game_);
        FAIL() << "reading past the end of setup.ini must end the program";
    } catch (const FatalError& e) {
        EXPECT_NE(std::string(e.what()).find("setup.ini"), std::string::npos) << e.what();
    }
}

TEST_F(SetupFileTest, WrittenSettingsReadBackUnchanged) {
    game_.settings.starCount = 12345;
    game_.settings.slowdown = 0;
    writeSetupFile(game_);
    EXPECT_EQ(readFile("setup.ini"),
              std::string("Максимальное кол-во звезд:  12345 \r\nЗадержка:  0 \r\n"_cp));
    game_.settings = {};
    readSetupFile(game_);
    EXPECT_EQ(game_.settings.starCount, 12345);
    EXPECT_EQ(game_.settings.slowdown, 0);
}

}  // namespace
}  // namespace korv::test
