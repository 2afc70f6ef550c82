// An installed game reads its content from a directory of its own that it never writes; the
// player's working directory holds everything written and may override any content file.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "assets/pcx_loader.h"
#include "hosts/headless/headless_backend.h"
#include "platform/fatal_error.h"
#include "platform/files.h"
#include "platform/screen_services.h"
#include "support/scratch_directory.h"

namespace korv::test {
namespace {

namespace fs = std::filesystem;

// Checks which of two directories FileChannels uses for reading, writing and deleting. Each test
// gets a fresh scratch tree with work and content side by side, plants files with put, drives the
// channels, then looks at the disk directly through get and workFiles, so the channels do not
// vouch for themselves. PictureLookupTest repeats the lookup one level up, through ScreenServices
// and loadPcx, and sets the content directory again because it uses the channels of services_, not
// files_.
class ContentDirectoryTest : public ::testing::Test {
  protected:
    ContentDirectoryTest()
        : root_(makeScratchDirectory("korv_content")),
          work_(root_ / "work"),
          content_(root_ / "content") {
        fs::create_directories(work_);
        fs::create_directories(content_);
        files_.setContentDirectory(content_);
    }
    // A failed test leaves its tree for inspection. The error_code overload keeps a failed removal
    // from throwing out of the destructor.
    ~ContentDirectoryTest() override {
        std::error_code ignored;
        if (!HasFailure()) fs::remove_all(root_, ignored);
    }

    static void put(const fs::path& file, const std::string& bytes) {
        // The temporary stream closes at the end of the statement, so the bytes are on disk before
        // the next step opens the file.
        std::ofstream(file, std::ios::binary) << bytes;
    }
    static std::string get(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::vector<std::string> workFiles() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(work_)) names.push_back(e.path().filename());
        return names;
    }

    // Order matters: members are built as declared, so work_ is set from root_ before files_ takes
    // it.
    fs::path root_, work_, content_;
    FileChannels files_{work_};
};

TEST_F(ContentDirectoryTest, WhatTheWorkingDirectoryLacksIsReadFromTheContent) {
    put(content_ / "td.dat", "installed\r\n");
    files_.open(1, "td.dat", FileMode::Input);
    EXPECT_EQ(files_.readLine(1), "installed");
    files_.close(1);
    // Nine letters plus CR and LF; readLine leaves the line end off.
    EXPECT_EQ(files_.fileLength("td.dat"), 11);
    EXPECT_TRUE(workFiles().empty());

    // The player's own copy wins.
    put(work_ / "td.dat", "mine\r\n");
    files_.open(1, "td.dat", FileMode::Input);
    EXPECT_EQ(files_.readLine(1), "mine");
    files_.close(1);
}

TEST_F(ContentDirectoryTest, ByteAccessToContentReadsButNeverWrites) {
    put(content_ / "vexa.shp", "PICTURE");
    files_.open(2, "vexa.shp", FileMode::Binary);
    EXPECT_EQ(files_.length(2), 7);
    EXPECT_EQ(files_.readBytesAt(2, 1, 3), "PIC");
    EXPECT_THROW(files_.write(2, "X", false), FatalError);
    files_.close(2);
    EXPECT_EQ(get(content_ / "vexa.shp"), "PICTURE");
    EXPECT_TRUE(workFiles().empty());
}

TEST_F(ContentDirectoryTest, WritingAndDeletingTouchOnlyTheWorkingDirectory) {
    for (const char* name : {"setup.ini", "topscore.rec", "3"}) {
        SCOPED_TRACE(name);
        put(content_ / name, "installed");
        files_.open(3, name, FileMode::Append);
        files_.write(3, "new", true);
        files_.close(3);
        // Appending does not start from the installed copy: the new file holds only the added
        // line, with the CR LF that the true flag asks for.
        EXPECT_EQ(get(work_ / name), "new\r\n");
        // False goes with a completed write here, as the next line shows, so it must not be taken
        // for failure.
        EXPECT_FALSE(files_.rewriteFile(name, "whole"));
        EXPECT_EQ(get(work_ / name), "whole");
        files_.remove(name);
        EXPECT_FALSE(fs::exists(work_ / name));
        EXPECT_EQ(get(content_ / name), "installed");
    }
}

class PictureLookupTest : public ContentDirectoryTest {
  protected:
    PictureLookupTest() { services_.files().setContentDirectory(content_); }
    HeadlessBackend backend_;
    ScreenServices services_{backend_, work_};
};

TEST_F(PictureLookupTest, APictureOnlyInTheContentIsDrawnFromThere) {
    fs::copy_file(fs::path(KORVALIDY_GAME_DIR) / "vexa.shp", content_ / "vexa.shp");
    EXPECT_EQ(loadPcx(services_, 0, 0, "vexa.shp"), kPcxDrawn);
    EXPECT_TRUE(workFiles().empty());
}

// A byte-access open would make an empty file in the working directory first and delete it
// again; the directory's modification time shows whether anything was made there.
TEST_F(PictureLookupTest, AMissingPictureMakesNoFileOnTheWay) {
    // Set last, after the fixture has made its directories: any entry created or deleted later
    // would replace 1000.
    const utimbuf old{1000, 1000};
    ASSERT_EQ(::utime(work_.c_str(), &old), 0);
    EXPECT_EQ(loadPcx(services_, 0, 0, "vexa.shp"), kPcxEmpty);
    struct stat after {};
    ASSERT_EQ(::stat(work_.c_str(), &after), 0);
    EXPECT_EQ(after.st_mtime, 1000);
    EXPECT_TRUE(workFiles().empty());
}

}  // namespace
}  // namespace korv::test
