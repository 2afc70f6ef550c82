#pragma once

// What the fuzz targets share: a scratch directory of the target's own (in memory where the
// machine has /dev/shm, so a file per input costs little), the game's services working there,
// the file bytes in and out, and
// the CR LF / LF / CR line split the file layer reads by, written here once more on its own
// so that a target can check the game against it.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/headless/headless_backend.h"
#include "platform/screen_services.h"

namespace korv::fuzz {

// Checks what must hold; a broken rule stops the fuzzer with the input that broke it.
#define KORV_FUZZ_EXPECT(condition)                                                      \
    do {                                                                                 \
        if (!(condition)) {                                                              \
            std::fprintf(stderr, "%s:%d: broken: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                \
        }                                                                                \
    } while (0)

inline std::filesystem::path makeScratchDirectory(std::string_view target) {
    const auto base = std::filesystem::exists("/dev/shm") ? std::filesystem::path("/dev/shm")
                                                          : std::filesystem::temp_directory_path();
    auto dir = base / ("korv_" + std::string(target) + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// Removes its directory when the fuzzer's process ends.
struct ScratchDirectory {
    explicit ScratchDirectory(std::string_view target) : path(makeScratchDirectory(target)) {}
    ~ScratchDirectory() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;
    std::filesystem::path path;
};

// The game's services on the headless backend, working in the target's scratch directory,
// the screen in its mode.
struct ServicesBench {
    explicit ServicesBench(std::string_view target) : dir(target) { services.setMode(); }
    ScratchDirectory dir;
    HeadlessBackend backend;
    ScreenServices services{backend, dir.path};
};

inline void store(const std::filesystem::path& file, std::string_view bytes) {
    std::FILE* out = std::fopen(file.c_str(), "wb");
    KORV_FUZZ_EXPECT(out != nullptr);
    if (!bytes.empty())
        KORV_FUZZ_EXPECT(std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size());
    KORV_FUZZ_EXPECT(std::fclose(out) == 0);
}

inline std::string load(const std::filesystem::path& file) {
    std::string bytes;
    if (std::FILE* in = std::fopen(file.c_str(), "rb")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;)
            bytes.append(buffer, n);
        std::fclose(in);
    }
    return bytes;
}

// The lines of a text file: CR LF, a lone LF or a lone CR ends one, and text after the last
// line end is a line of its own.
inline std::vector<std::string_view> splitLines(std::string_view bytes) {
    std::vector<std::string_view> lines;
    std::size_t i = 0;
    while (i < bytes.size()) {
        const std::size_t start = i;
        while (i < bytes.size() && bytes[i] != '\n' && bytes[i] != '\r') ++i;
        lines.push_back(bytes.substr(start, i - start));
        if (i < bytes.size() && bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            ++i;
        if (i < bytes.size()) ++i;
    }
    return lines;
}

}  // namespace korv::fuzz
