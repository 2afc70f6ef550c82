#pragma once

// A fresh, empty working directory for one test, named after it so that tests running in
// parallel (and leftovers of earlier runs) never share files.

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <string_view>

namespace korv::test {

inline std::filesystem::path makeScratchDirectory(std::string_view prefix) {
    static std::atomic<int> counter{0};
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name =
        std::string(prefix) + "_" +
        (info ? std::string(info->test_suite_name()) + "_" + info->name() : std::string("run")) +
        "_" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
    for (char& c : name)
        if (c == '/') c = '_';
    auto dir = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// Copies the built game's content (td.dat and the pictures) from build/game/ into `dir`, and
// nothing else: a game played there (./play.sh) leaves its settings, records and slots beside
// the content, and a test must not start from them.
inline void copyGameContent(const std::filesystem::path& dir) {
    for (const auto& entry : std::filesystem::directory_iterator(KORVALIDY_GAME_DIR)) {
        const std::filesystem::path& p = entry.path();
        if (entry.is_regular_file() && (p.filename() == "td.dat" || p.extension() == ".shp"))
            std::filesystem::copy_file(p, dir / p.filename());
    }
}

}  // namespace korv::test
