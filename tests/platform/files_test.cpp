#include "platform/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>

#include "platform/cp866.h"
#include "platform/fatal_error.h"
#include "support/file_size_limit.h"

namespace korv {
namespace {

class FilesTest : public ::testing::Test {
  protected:
    FilesTest() {
        dir = std::filesystem::temp_directory_path() /
              ("korv_files_" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    ~FilesTest() override { std::filesystem::remove_all(dir); }

    std::string contents(const std::string& name) const {
        std::ifstream in(dir / name, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    void store(const std::string& name, std::string_view bytes) const {
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }
    // The message of the FatalError that `f` throws, or "" when it throws none.
    template <typename F>
    static std::string failure(F&& f) {
        try {
            f();
        } catch (const FatalError& e) {
            return e.what();
        }
        return "";
    }

    std::filesystem::path dir;
};

TEST_F(FilesTest, WritesTextNumbersAndBlanksWithCrLf) {
    {
        FileChannels files(dir);
        files.open(1, "out.txt", FileMode::Output);
        files.write(1, "Stars:", false);
        files.writeNumber(1, 750, true);
        files.writeNumber(1, -5, false);
        files.writeBlanks(1, 3);
        files.writeBlanks(1, -2);
        files.write(1, "end", true);
        files.close(1);
    }
    EXPECT_EQ(contents("out.txt"), "Stars: 750 \r\n-5    end\r\n");
}

TEST_F(FilesTest, OutputTruncatesAppendAddsAndCreates) {
    store("log", "old text");
    FileChannels files(dir);
    files.open(1, "log", FileMode::Output);
    files.write(1, "a", true);
    files.close(1);
    files.open(1, "log", FileMode::Append);
    files.write(1, "b", true);
    files.open(2, "new", FileMode::Append);
    files.write(2, "c", false);
    files.closeAll();
    EXPECT_EQ(contents("log"), "a\r\nb\r\n");
    EXPECT_EQ(contents("new"), "c");
}

TEST_F(FilesTest, ReadsLinesToTheirEnds) {
    store("in", "first\r\nsecond\nthird\r\n\r\nfifth\rlast");
    FileChannels files(dir);
    files.open(3, "in", FileMode::Input);
    std::vector<std::string> lines;
    while (!files.eof(3)) lines.push_back(files.readLine(3));
    EXPECT_EQ(lines, (std::vector<std::string>{"first", "second", "third", "", "fifth", "last"}));
}

TEST_F(FilesTest, ByteAccessReadsAtPositionsAndOnward) {
    store("pic", "0123456789");
    FileChannels files(dir);
    files.open(1, "pic", FileMode::Binary);
    EXPECT_EQ(files.length(1), 10);
    EXPECT_EQ(files.readBytesAt(1, 1, 2), "01");
    EXPECT_EQ(files.readBytes(1, 3), "234");
    EXPECT_EQ(files.readBytesAt(1, 8, 3), "789");
    files.seek(1, 5);
    EXPECT_EQ(files.readBytes(1, 1), "4");
}

// Takes write access to a file away, from root too where the file system has the immutable
// flag. False when the file stays writable all the same.
bool makeReadOnly(const std::filesystem::path& file) {
    std::filesystem::permissions(file, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::group_read |
                                           std::filesystem::perms::others_read);
    if (::geteuid() == 0) {
        const int fd = ::open(file.c_str(), O_RDONLY);
        int flags = 0;
        if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags |= FS_IMMUTABLE_FL;
            ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
        }
        if (fd >= 0) ::close(fd);
    }
    std::FILE* f = std::fopen(file.c_str(), "r+b");
    if (f) std::fclose(f);
    return f == nullptr;
}

void makeWritableAgain(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY);
    int flags = 0;
    if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_IMMUTABLE_FL)) {
        flags &= ~FS_IMMUTABLE_FL;
        ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
    }
    if (fd >= 0) ::close(fd);
    std::filesystem::permissions(file, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
}

// A picture kept read-only is read all the same; only a write to it is refused.
TEST_F(FilesTest, ByteAccessReadsAFileThatMayNotBeWritten) {
    const std::filesystem::path picture = dir / "vexa.shp";
    store("vexa.shp", "0123");
    // Write access comes back however the test ends, so the scratch directory can go.
    struct Restore {
        std::filesystem::path file;
        ~Restore() { makeWritableAgain(file); }
    } restore{picture};
    if (!makeReadOnly(picture)) GTEST_SKIP() << "no way to make a file read-only here";
    FileChannels files(dir);
    files.open(1, "vexa.shp", FileMode::Binary);
    EXPECT_EQ(files.length(1), 4);
    EXPECT_EQ(files.readBytesAt(1, 2, 3), "123");
    const auto write = failure([&] { files.write(1, "x", false); });
    EXPECT_NE(write.find("read-only"), std::string::npos) << write;
    files.close(1);
    makeWritableAgain(picture);
    EXPECT_EQ(contents("vexa.shp"), "0123");
}

TEST_F(FilesTest, ByteAccessCreatesAMissingFileEmpty) {
    FileChannels files(dir);
    files.open(1, "missing.shp", FileMode::Binary);
    EXPECT_EQ(files.length(1), 0);
    files.close(1);
    EXPECT_EQ(files.fileLength("missing.shp"), 0L);
    files.remove("missing.shp");
    EXPECT_EQ(files.fileLength("missing.shp"), std::nullopt);
}

TEST_F(FilesTest, FileLengthCreatesNothing) {
    FileChannels files(dir);
    EXPECT_EQ(files.fileLength("5"), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(dir / "5"));
    store("5", "abc");
    EXPECT_EQ(files.fileLength("5"), 3L);
}

TEST_F(FilesTest, CyrillicNamesAreUtf8OnTheHost) {
    FileChannels files(dir);
    files.open(1, "рекорд.txt"_cp, FileMode::Output);
    files.write(1, "x", false);
    files.close(1);
    EXPECT_TRUE(std::filesystem::exists(dir / std::filesystem::path(u8"рекорд.txt")));
    EXPECT_EQ(files.fileLength("рекорд.txt"_cp), 1L);
}

// Failures end the game with a message that names the file and what was being done.
TEST_F(FilesTest, FailuresNameTheFileAndTheOperation) {
    store("short", "ab");
    store("one", "line\r\n");
    FileChannels files(dir);
    const auto missing = failure([&] { files.open(1, "topscore.rec", FileMode::Input); });
    EXPECT_NE(missing.find("topscore.rec"), std::string::npos) << missing;
    EXPECT_NE(missing.find("input"), std::string::npos) << missing;
    EXPECT_FALSE(std::filesystem::exists(dir / "topscore.rec"));

    files.open(2, "one", FileMode::Input);
    files.readLine(2);
    const auto pastLine = failure([&] { files.readLine(2); });
    EXPECT_NE(pastLine.find("\"one\""), std::string::npos) << pastLine;
    EXPECT_NE(pastLine.find("past the end"), std::string::npos) << pastLine;

    files.open(3, "short", FileMode::Binary);
    const auto pastBytes = failure([&] { files.readBytesAt(3, 2, 5); });
    EXPECT_NE(pastBytes.find("\"short\""), std::string::npos) << pastBytes;
    EXPECT_NE(pastBytes.find("past the end"), std::string::npos) << pastBytes;
    const auto before = failure([&] { files.readBytesAt(3, -765, 768); });
    EXPECT_NE(before.find("before the first byte"), std::string::npos) << before;

    EXPECT_NE(failure([&] { files.write(2, "x", true); }), "");  // open for input
    EXPECT_NE(failure([&] { files.readLine(9); }).find("channel 9"), std::string::npos);
    EXPECT_NE(failure([&] { files.open(3, "other", FileMode::Output); }), "");
    EXPECT_EQ(contents("short"), "ab");  // nothing damaged on the way
}

// A file whose every read fails (the kernel's view of this process's memory, which holds
// nothing at address 0, a regular file to stat) must read as a read error naming the file,
// not as the end of the file.
TEST_F(FilesTest, AReadErrorIsNotTheEndOfTheFile) {
    if (!std::filesystem::is_regular_file("/proc/self/mem"))
        GTEST_SKIP() << "no /proc/self/mem here";
    const std::function<void(FileChannels&)> reads[] = {
        [](FileChannels& f) { f.readLine(1); },
        [](FileChannels& f) { f.eof(1); },
        [](FileChannels& f) { f.readBytes(1, 4); },
    };
    for (const auto& read : reads) {
        FileChannels files("/proc/self");
        files.open(1, "mem", FileMode::Input);
        std::string message = "(no error)";
        try {
            read(files);
        } catch (const FatalError& e) {
            message = e.what();
        }
        EXPECT_NE(message.find("file \"mem\": read"), std::string::npos) << message;
        EXPECT_NE(message.find(std::strerror(EIO)), std::string::npos) << message;
    }
}

TEST_F(FilesTest, ClosingTwiceAndDeletingAMissingFileAreHarmless) {
    FileChannels files(dir);
    files.open(1, "a", FileMode::Output);
    files.close(1);
    EXPECT_NO_THROW(files.close(1));
    EXPECT_NO_THROW(files.remove("never-there"));
}

}  // namespace
}  // namespace korv

namespace korv {
namespace {

// A full disk, here a file-size limit of 4 bytes: the bytes stay in the buffer until the
// close, which must then not pass for a saved file.
using FilesOnAFullDisk = FilesTest;

TEST_F(FilesOnAFullDisk, LostWritesAreFailures) {
    const test::FileSizeLimit limit(4);
    FileChannels files(dir);
    files.open(1, "9", FileMode::Output);
    files.write(1, "9 slot", true);
    try {
        files.close(1);
        FAIL() << "the close reported success";
    } catch (const FatalError& e) {
        EXPECT_NE(std::string(e.what()).find("\"9\""), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find(std::strerror(EFBIG)), std::string::npos) << e.what();
    }
}

// ---- Whole-file rewrites ----------------------------------------------------------------------

class RewriteTest : public FilesTest {
  protected:
    std::set<std::string> listing() const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir))
            names.insert(entry.path().filename().string());
        return names;
    }
};

TEST_F(RewriteTest, ReplacesTheWholeFileAndKeepsItsAccess) {
    store("slot", "an old and longer content");
    std::filesystem::permissions(dir / "slot", std::filesystem::perms::owner_read |
                                                   std::filesystem::perms::owner_write |
                                                   std::filesystem::perms::group_read);
    FileChannels files(dir);
    EXPECT_EQ(files.rewriteFile("slot", "new"), std::nullopt);
    EXPECT_EQ(contents("slot"), "new");
    EXPECT_EQ(std::filesystem::status(dir / "slot").permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                  std::filesystem::perms::group_read);
    EXPECT_EQ(files.rewriteFile("новый"_cp, ""), std::nullopt);
    EXPECT_EQ(listing(), (std::set<std::string>{"slot", "новый"}));
    EXPECT_EQ(contents("новый"), "");
}

// The disk fills after `limit` bytes: one byte short of the whole still fails, the whole fits.
TEST_F(RewriteTest, DiskFullAtAnyPointLeavesTheOldFile) {
    const std::string next = "the new content";
    for (const std::size_t limit : {std::size_t{0}, std::size_t{1}, next.size() - 1}) {
        store("slot", "old");
        FileChannels files(dir);
        files.failRewritesAfter(limit);
        const std::optional<std::string> failure = files.rewriteFile("slot", next);
        ASSERT_TRUE(failure) << "limit " << limit;
        EXPECT_NE(failure->find("\"slot\""), std::string::npos) << *failure;
        EXPECT_NE(failure->find(std::strerror(ENOSPC)), std::string::npos) << *failure;
        EXPECT_EQ(contents("slot"), "old");
        EXPECT_EQ(listing(), std::set<std::string>{"slot"});
    }
    FileChannels files(dir);
    files.failRewritesAfter(next.size());
    EXPECT_EQ(files.rewriteFile("slot", next), std::nullopt);
    EXPECT_EQ(contents("slot"), next);
}

// A rewrite replaces the file by a rename, which a file's own write protection does not stop:
// the protection is honoured all the same.
TEST_F(RewriteTest, RefusesAFileThatMayNotBeWritten) {
    store("slot", "kept");
    struct Restore {
        std::filesystem::path file;
        ~Restore() { makeWritableAgain(file); }
    } restore{dir / "slot"};
    if (!makeReadOnly(dir / "slot")) GTEST_SKIP() << "no way to make a file read-only here";
    FileChannels files(dir);
    const std::optional<std::string> failure = files.rewriteFile("slot", "lost");
    ASSERT_TRUE(failure);
    EXPECT_NE(failure->find("\"slot\""), std::string::npos) << *failure;
    makeWritableAgain(dir / "slot");
    EXPECT_EQ(contents("slot"), "kept");
    EXPECT_EQ(listing(), std::set<std::string>{"slot"});
}

}  // namespace
}  // namespace korv

namespace korv {
namespace {

// ---- What is no regular file ------------------------------------------------------------------

// Every way the game touches a file, for a name that may stand for anything.
struct Touch {
    const char* what;
    std::function<std::optional<std::string>(FileChannels&, const std::string& name)> act;
};

std::optional<std::string> thrown(const std::function<void()>& f) {
    try {
        f();
    } catch (const FatalError& e) {
        return std::string(e.what());
    }
    return std::nullopt;
}

std::optional<std::string> opened(FileChannels& files, const std::string& name, FileMode mode) {
    auto message = thrown([&] { files.open(1, name, mode); });
    files.closeAll();
    return message;
}

const Touch kTouches[] = {
    {"open for input",
     [](FileChannels& f, const std::string& n) { return opened(f, n, FileMode::Input); }},
    {"open for output",
     [](FileChannels& f, const std::string& n) { return opened(f, n, FileMode::Output); }},
    {"open for append",
     [](FileChannels& f, const std::string& n) { return opened(f, n, FileMode::Append); }},
    {"open for byte access",
     [](FileChannels& f, const std::string& n) { return opened(f, n, FileMode::Binary); }},
    {"whole append", [](FileChannels& f, const std::string& n) { return f.appendWhole(n, "x"); }},
    {"rewrite", [](FileChannels& f, const std::string& n) { return f.rewriteFile(n, "x"); }},
};

// A named pipe, a directory or a socket in the place of a file the game writes: each way in
// is refused with the file's name, at once, and the thing stays as it was. The test keeps the
// pipe open at both ends itself, so a game that tried to read or write it would not hang the
// test but get through and fail it.
TEST_F(FilesTest, WhatIsNoRegularFileIsRefusedWithoutWaiting) {
    struct Kind {
        const char* what;
        std::function<void(const std::filesystem::path&)> make;
        std::filesystem::file_type type;
    };
    const Kind kinds[] = {
        {"named pipe", [](const auto& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0666), 0); },
         std::filesystem::file_type::fifo},
        {"directory", [](const auto& p) { std::filesystem::create_directory(p); },
         std::filesystem::file_type::directory},
        {"link to a named pipe",
         [](const auto& p) {
             ASSERT_EQ(::mkfifo((p.string() + ".pipe").c_str(), 0666), 0);
             std::filesystem::create_symlink(p.filename().string() + ".pipe", p);
         },
         std::filesystem::file_type::fifo},
    };
    for (const char* name : {"setup.ini", "topscore.rec", "3"}) {
        for (const Kind& kind : kinds) {
            const std::filesystem::path path = dir / name;
            kind.make(path);
            const int holder = ::open(path.c_str(), O_RDWR | O_NONBLOCK);
            for (const Touch& touch : kTouches) {
                SCOPED_TRACE(std::string(name) + ", " + kind.what + ", " + touch.what);
                FileChannels files(dir);
                const std::optional<std::string> message = touch.act(files, name);
                ASSERT_TRUE(message) << "it went through";
                EXPECT_NE(message->find("file \"" + std::string(name) + "\": "), std::string::npos)
                    << *message;
                EXPECT_NE(message->find("not a regular file"), std::string::npos) << *message;
                EXPECT_EQ(std::filesystem::status(path).type(), kind.type);
                EXPECT_EQ(files.fileLength(name), std::nullopt);
            }
            if (holder >= 0) ::close(holder);
            std::filesystem::remove_all(path);
            std::filesystem::remove(path.string() + ".pipe");
        }
    }
}

// ---- Whole appends ------------------------------------------------------------------------------

using AppendTest = RewriteTest;

// The line goes in whole, byte for byte, behind what the file held, or not at all: however
// far the write got, the file is cut back to its old bytes, and the next append is not glued
// to a piece of this one.
TEST_F(AppendTest, AFailedAppendLeavesTheOldBytes) {
    const std::string old = "Morvelant:  1212\r\nBrum:       1202\r\n";
    const std::string line = "Pilot:        274 \r\n";
    struct Way {
        const char* what;
        std::function<std::shared_ptr<void>(FileChannels&)> arrange;
        int error;
    };
    const Way ways[] = {
        {"disk full at once",
         [](FileChannels& f) { return f.failAppendsAfter(0), std::shared_ptr<void>(); }, ENOSPC},
        {"disk full after 4 bytes",
         [](FileChannels& f) { return f.failAppendsAfter(4), std::shared_ptr<void>(); }, ENOSPC},
        {"disk full one byte short",
         [&](FileChannels& f) {
             return f.failAppendsAfter(line.size() - 1), std::shared_ptr<void>();
         },
         ENOSPC},
        {"file-size limit after 4 bytes",
         [&](FileChannels&) {
             return std::static_pointer_cast<void>(
                 std::make_shared<test::FileSizeLimit>(old.size() + 4));
         },
         EFBIG},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        store("topscore.rec", old);
        {
            FileChannels files(dir);
            const std::shared_ptr<void> undo = way.arrange(files);
            const std::optional<std::string> failure = files.appendWhole("topscore.rec", line);
            ASSERT_TRUE(failure);
            EXPECT_NE(failure->find("file \"topscore.rec\": append"), std::string::npos)
                << *failure;
            EXPECT_NE(failure->find(std::strerror(way.error)), std::string::npos) << *failure;
        }
        EXPECT_EQ(contents("topscore.rec"), old);
        FileChannels files(dir);
        ASSERT_EQ(files.appendWhole("topscore.rec", line), std::nullopt);
        EXPECT_EQ(contents("topscore.rec"), old + line);
        EXPECT_EQ(listing(), std::set<std::string>{"topscore.rec"});
    }
    FileChannels files(dir);
    ASSERT_EQ(files.appendWhole("new.rec", line), std::nullopt);
    EXPECT_EQ(contents("new.rec"), line);
}

// ---- Symbolic links ---------------------------------------------------------------------------

// A link is followed by every way in: reads, appends and rewrites all reach the file it points
// to, and the link stays a link. A link to nothing is where an append or a rewrite makes it.
TEST_F(FilesTest, LinksAreFollowedByReadsAppendsAndRewrites) {
    const std::filesystem::path elsewhere = dir / "elsewhere";
    std::filesystem::create_directory(elsewhere);
    std::ofstream(elsewhere / "records", std::ios::binary) << "a\r\n";
    std::filesystem::create_symlink("elsewhere/records", dir / "topscore.rec");
    std::filesystem::create_symlink(elsewhere / "settings", dir / "setup.ini");  // to nothing
    FileChannels files(dir);

    files.open(1, "topscore.rec", FileMode::Append);
    files.write(1, "b", true);
    files.close(1);
    ASSERT_EQ(files.appendWhole("topscore.rec", "c\r\n"), std::nullopt);
    files.open(1, "topscore.rec", FileMode::Input);
    EXPECT_EQ(files.readLine(1), "a");
    files.close(1);
    ASSERT_EQ(files.rewriteFile("topscore.rec", "whole\r\n"), std::nullopt);
    ASSERT_EQ(files.rewriteFile("setup.ini", "made\r\n"), std::nullopt);

    for (const char* link : {"topscore.rec", "setup.ini"})
        EXPECT_TRUE(std::filesystem::is_symlink(dir / link)) << link << " was replaced";
    std::ifstream records(elsewhere / "records", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(records), {}), "whole\r\n");
    std::ifstream settings(elsewhere / "settings", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(settings), {}), "made\r\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(elsewhere), {}), 2)
        << "a temporary file was left beside a link's file";
}

// ---- Temporary files of rewrites ----------------------------------------------------------------

// A game killed during a rewrite leaves its hidden temporary file; the next start deletes it,
// but not one that a game still running in the same directory is writing (it holds a lock on
// it, as the test does here), and nothing that only looks similar.
TEST_F(RewriteTest, StaleTemporaryFilesAreRemovedAndRunningGamesKeepTheirs) {
    struct Entry {
        const char* name;
        bool stale;  // left by a game that is gone: to be deleted
    };
    const Entry entries[] = {
        {".3.tmp4242-0", true},
        {".setup.ini.tmp17-3", true},
        {".topscore.rec.tmp99999999-12", true},
        {".3.tmp4243-0", false},  // locked: being written by a running game
        {"3", false},
        {".3.tmp", false},
        {".3.tmp12-", false},
        {".3.tmpx-1", false},
        {"3.tmp12-0", false},
        {"..tmp12-0", false},
        {".notes", false},
    };
    for (const Entry& e : entries) store(e.name, "x");
    std::filesystem::create_directory(dir / ".7.tmp5-0");
    std::filesystem::create_symlink("3", dir / ".8.tmp5-0");
    const int running = ::open((dir / ".3.tmp4243-0").c_str(), O_RDONLY);
    ASSERT_EQ(::flock(running, LOCK_EX), 0);

    FileChannels files(dir);
    files.removeStaleTemporaries();
    std::set<std::string> kept = {".7.tmp5-0", ".8.tmp5-0"};
    for (const Entry& e : entries)
        if (!e.stale) kept.insert(e.name);
    EXPECT_EQ(listing(), kept);
    ::close(running);

    // Once that game is gone, and its lock with it, its file goes too.
    files.removeStaleTemporaries();
    kept.erase(".3.tmp4243-0");
    EXPECT_EQ(listing(), kept);
}

// The temporary file a rewrite writes is locked while it is written: a clean-up that runs
// meanwhile (here from inside the write, as a second game starting would) leaves it alone.
TEST_F(RewriteTest, ARewriteHoldsItsTemporaryFileAgainstTheCleanUp) {
    FileChannels files(dir);
    std::set<std::string> seen;
    files.whileRewriting([&] {
        FileChannels other(dir);
        other.removeStaleTemporaries();
        seen = listing();
    });
    ASSERT_EQ(files.rewriteFile("3", "saved"), std::nullopt);
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen.size() == 1 && seen.begin()->starts_with(".3.tmp")) << *seen.begin();
    EXPECT_EQ(contents("3"), "saved");
    EXPECT_EQ(listing(), std::set<std::string>{"3"});
}

}  // namespace
}  // namespace korv
