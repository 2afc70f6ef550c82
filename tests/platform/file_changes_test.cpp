// A host that keeps the game's files elsewhere than on a disk (a page keeps them in the
// browser's storage) saves them when the file layer says a change is complete: each change
// must be told once it is whole, and reading must tell nothing.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "support/scratch_directory.h"

namespace korv {
namespace {

namespace fs = std::filesystem;

struct Step {
    const char* what;
    std::function<void(FileChannels&)> act;
    std::vector<std::string> told;  // name:size of the files the listener hears of, in order
};

TEST(FileChanges, EveryCompletedWriteIsToldAndNoRead) {
    const fs::path dir = test::makeScratchDirectory("korv_changes");
    const fs::path content = dir / "content";
    fs::create_directories(content);
    std::ofstream(content / "td.dat", std::ios::binary) << "text";
    std::ofstream(dir / "old.txt", std::ios::binary) << "old\r\n";

    FileChannels files(dir, content);
    std::vector<std::string> told;
    // What the listener sees of each file it hears of: the whole new content, or nothing left.
    files.setChangeListener([&](const fs::path& p) {
        std::error_code ec;
        const auto size = fs::file_size(p, ec);
        told.push_back(p.lexically_relative(dir).string() + ":" +
                       (ec ? std::string("gone") : std::to_string(size)));
    });

    const Step steps[] = {
        {"a written file, closed",
         [](FileChannels& f) {
             f.open(1, "out.txt", FileMode::Output);
             f.write(1, "hello", true);
             f.close(1);
         },
         {"out.txt:7"}},
        {"an appended file, closed",
         [](FileChannels& f) {
             f.open(1, "out.txt", FileMode::Append);
             f.write(1, "more", true);
             f.close(1);
         },
         {"out.txt:13"}},
        {"a file read",
         [](FileChannels& f) {
             f.open(1, "old.txt", FileMode::Input);
             f.readLine(1);
             f.close(1);
         },
         {}},
        {"content read byte by byte",
         [](FileChannels& f) {
             f.open(2, "td.dat", FileMode::Binary);
             f.readBytes(2, 4);
             f.close(2);
         },
         {}},
        {"a slot opened for byte access",
         [](FileChannels& f) {
             f.open(3, "1", FileMode::Binary);
             f.write(3, "ab", false);
             f.close(3);
         },
         {"1:2"}},
        {"a whole-file rewrite",
         [](FileChannels& f) { ASSERT_FALSE(f.rewriteFile("s.ini", "x")); },
         {"s.ini:1"}},
        {"a rewrite that fails",
         [](FileChannels& f) {
             f.failRewritesAfter(0);
             ASSERT_TRUE(f.rewriteFile("s.ini", "longer"));
             f.failRewritesAfter(std::nullopt);
         },
         {}},
        {"a whole append",
         [](FileChannels& f) { ASSERT_FALSE(f.appendWhole("topscore.rec", "Pilot: 1 \r\n")); },
         {"topscore.rec:11"}},
        {"a whole append that fails",
         [](FileChannels& f) {
             f.failAppendsAfter(3);
             ASSERT_TRUE(f.appendWhole("topscore.rec", "Pilot: 2 \r\n"));
             f.failAppendsAfter(std::nullopt);
         },
         {}},
        {"a file deleted", [](FileChannels& f) { f.remove("old.txt"); }, {"old.txt:gone"}},
        {"a missing file deleted", [](FileChannels& f) { f.remove("none.txt"); }, {}},
    };
    for (const Step& step : steps) {
        told.clear();
        step.act(files);
        EXPECT_EQ(told, step.told) << step.what;
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace korv
